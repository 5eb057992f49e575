// The plain-text rendering of a letter's HTML (its text part, and the preview).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::email_send {

// Drops tags, style and script content; paragraph, line-break, div, row, h1, h2 and list-item
// tags give line breaks; six entities are replaced; blanks collapse within lines and runs of
// empty lines leave one. Never fails.
std::string html_to_text(std::string_view html);

}  // namespace ostrel::gui::email_send
