// The banner that shows the last error over a section's body: the text in a pale red frame
// and a cross at its right end.
#pragma once

#include <string_view>

namespace ostrel::gui::ui::kit {

struct ErrorBannerLooks {
  const char* icon = nullptr;  // drawn before the text when set
  float icon_size = 14;
  float text_size = 13.5f;
  float cross_size = 13;
};

// Draws the banner `width` wide at the cursor; true when its cross (`cross_label`, a label
// with an id of its own) was clicked.
bool error_banner(std::string_view text, const char* cross_label, const ErrorBannerLooks& looks, float width);

}  // namespace ostrel::gui::ui::kit
