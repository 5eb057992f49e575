// The editor's character count: Unicode scalar values, so "❤️" (heart and variation
// selector) counts 2 and an emoji of four bytes counts 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::gui::ui::message {

// Scalar values of the text; an ill-formed byte sequence counts as one.
size_t character_count(std::string_view text);

// "{} симв."
std::string character_count_text(std::string_view text);

}  // namespace ostrel::gui::ui::message
