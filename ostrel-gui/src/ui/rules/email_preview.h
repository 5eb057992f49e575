// What the e-mail preview shows: the letter as the first recipient would get it
// (app/email_sample.h).
#pragma once

#include <string>
#include <string_view>

#include "core/email_list.h"

namespace ostrel::gui::ui::rules {

struct PreviewTexts {
  bool empty = false;   // subject and body both blank: the placeholder text is shown instead
  std::string subject;  // "(без темы)" when the personalised subject is empty
  std::string body;     // the personalised HTML as plain text
};

PreviewTexts preview_texts(std::string_view subject, std::string_view html, const core::EmailRecipient& recipient);

// "{} симв." with the number of characters (code points, not bytes).
std::string char_count_text(std::string_view text);

}  // namespace ostrel::gui::ui::rules
