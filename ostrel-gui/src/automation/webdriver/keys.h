// W3C WebDriver key code points (UTF-8), for Element Send Keys and key actions.
#pragma once

#include <string_view>

namespace ostrel::gui::automation::keys {

inline constexpr std::string_view kEnter = "\xEE\x80\x87";    // U+E007
inline constexpr std::string_view kControl = "\xEE\x80\x89";  // U+E009
inline constexpr std::string_view kEscape = "\xEE\x80\x8C";   // U+E00C
inline constexpr std::string_view kDelete = "\xEE\x80\x97";   // U+E017

// Control held while "a" is typed: select all.
inline constexpr std::string_view kSelectAll =
    "\xEE\x80\x89"
    "a";

}  // namespace ostrel::gui::automation::keys
