// What the e-mail preview shows: the letter as the first recipient would get it.
#pragma once

#include <string>
#include <string_view>

#include "core/email_list.h"

namespace ostrel::gui::ui::rules {

// The address {{email}} shows while the list is empty.
inline constexpr std::string_view kSampleEmail = "ivan@example.com";

// A copy of the first recipient, or the example address without columns.
core::EmailRecipient sample_recipient(const core::EmailRecipients& emails);

// The text with the recipient's named placeholders filled (alternatives stay as written).
std::string personalise(std::string_view text, const core::EmailRecipient& recipient);
// The same for the letter's HTML: the values go in escaped, as text.
std::string personalise_html(std::string_view html, const core::EmailRecipient& recipient);

struct PreviewTexts {
  bool empty = false;   // subject and body both blank: the placeholder text is shown instead
  std::string subject;  // "(без темы)" when the personalised subject is empty
  std::string body;     // the personalised HTML as plain text
};

PreviewTexts preview_texts(std::string_view subject, std::string_view html, const core::EmailRecipient& recipient);

// "{} симв." with the number of characters (code points, not bytes).
std::string char_count_text(std::string_view text);

}  // namespace ostrel::gui::ui::rules
