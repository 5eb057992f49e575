// Text received with a declared character set, turned into UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// The charset parameter of a Content-Type value ("text/plain; charset=\"windows-1251\""
// gives "windows-1251"); empty when there is none.
std::string charset_of_content_type(std::string_view content_type);

// Decodes the bytes from the named character set. An empty name or UTF-8 decodes as UTF-8
// with each ill-formed sequence replaced by U+FFFD; UTF-16 (the byte order mark decides,
// big-endian without one), US-ASCII and the common single-byte sets (windows-125x, ISO-8859,
// KOI8, IBM866) decode with undefined bytes as U+FFFD; any other name fails.
Result<std::string> decode_to_utf8(std::string_view bytes, std::string_view charset);

}  // namespace ostrel::core
