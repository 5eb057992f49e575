// Full-text case mapping of UTF-8 independent of the user's locale: ICU's root locale on
// POSIX, LCMapStringEx with linguistic casing in the invariant locale on Windows (simple
// mappings there: "ß" stays, "İ" lowers to "i", a final sigma lowers to "σ").
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core::platform {

// The text lowered (or raised when `upper`); ill-formed UTF-8 reads as U+FFFD.
std::string map_case(std::string_view utf8, bool upper);

}  // namespace ostrel::core::platform
