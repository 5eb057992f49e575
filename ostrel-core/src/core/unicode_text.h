// Unicode-aware text rules: White_Space trimming and case mappings (the system's: see
// core/platform/case_map.h).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// True for characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t cp);

// True for format characters (general category Cf): invisible marks such as the zero-width
// space, the byte-order mark, the soft hyphen and the direction marks.
bool is_format_char(char32_t cp);

// The text without its format characters.
std::string remove_format_chars(std::string_view text);

// Removes White_Space characters from both ends of UTF-8 text.
std::string trim_unicode(std::string_view text);
std::string trim_unicode_start(std::string_view text);
std::string trim_unicode_end(std::string_view text);

// Lower-case and upper-case mappings, independent of the user's locale.
std::string to_lower_unicode(std::string_view text);
std::string to_upper_unicode(std::string_view text);

// True when the text has no characters other than White_Space.
bool is_blank_unicode(std::string_view text);

}  // namespace ostrel::core
