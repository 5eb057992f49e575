// The letter as the first recipient of the list would get it, for the previews.
#pragma once

#include <string>
#include <string_view>

#include "core/email_list.h"

namespace ostrel::gui::app {

// The address {{email}} shows while the list is empty.
inline constexpr std::string_view kSampleEmail = "ivan@example.com";

// A copy of the first recipient, or the example address without columns.
core::EmailRecipient sample_recipient(const core::EmailRecipients& emails);

// The text with the recipient's named placeholders filled (alternatives stay as written).
std::string personalise(std::string_view text, const core::EmailRecipient& recipient);
// The same for the letter's HTML: the values go in escaped, as text.
std::string personalise_html(std::string_view html, const core::EmailRecipient& recipient);

}  // namespace ostrel::gui::app
