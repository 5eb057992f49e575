// The text the messengers screen's error card shows for the last error: advice for the
// known driver and browser failures, otherwise the error's first line.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::ui::messengers {

struct FriendlyError {
  std::string text;
  // The whole error says more than the text (the card offers "Подробнее").
  bool more = false;
};

FriendlyError friendly_error(std::string_view error);

}  // namespace ostrel::gui::ui::messengers
