/*
 * Unicode text rules built on decode_next: White_Space and format-character tests from fixed
 * tables, trimming by scanning from either end, and case mapping that handles pure ASCII itself
 * and passes any other text to the platform's case map. Ill-formed bytes decode to U+FFFD, which
 * is neither white space nor a format character, so trimming and format removal keep them.
 */
#include "core/unicode_text.h"

#include "core/platform/case_map.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

// Byte offset just past the leading white space.
size_t leading_ws_end(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    // decode_next moves a copy, so i stops on the first byte of the first non-space character.
    if (!is_unicode_white_space(decode_next(text, next))) break;
    i = next;
  }
  return i;
}

// Byte offset where the trailing white space starts.
size_t trailing_ws_start(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    const char32_t cp = decode_next(text, i);
    // If the decode does not end exactly at end, the last bytes were not one well-formed
    // character, so the scan stops there.
    if (i != end || !is_unicode_white_space(cp)) break;
    end = start;
  }
  return end;
}

}  // namespace

bool is_unicode_white_space(char32_t cp) {
  // Unicode's White_Space property (PropList.txt; unchanged since Unicode 6.3).
  switch (cp) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool is_format_char(char32_t cp) {
  // General category Cf (UnicodeData.txt, Unicode 15), as first and last code point of each run.
  static constexpr char32_t kRanges[][2] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  if (cp < 0xAD) return false;
  for (const auto& range : kRanges) {
    // The runs are in ascending order, so the first run starting above cp ends the search. For
    // example, 0x2063 passes the earlier runs and falls in 0x2060-0x2064.
    if (cp < range[0]) return false;
    if (cp <= range[1]) return true;
  }
  return false;
}

std::string remove_format_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = decode_next(text, i);
    if (!is_format_char(cp)) out.append(text.substr(start, i - start));
  }
  return out;
}

std::string trim_unicode_start(std::string_view text) { return std::string(text.substr(leading_ws_end(text))); }

std::string trim_unicode_end(std::string_view text) { return std::string(text.substr(0, trailing_ws_start(text))); }

std::string trim_unicode(std::string_view text) {
  const size_t b = leading_ws_end(text);
  // Text that is all white space returns here, before the trailing scan, whose result of 0 would
  // lie before b.
  if (b == text.size()) return {};
  return std::string(text.substr(b, trailing_ws_start(text) - b));
}

bool is_blank_unicode(std::string_view text) { return leading_ws_end(text) == text.size(); }

namespace {

std::string map_case(std::string_view text, bool upper) {
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Pure ASCII is mapped here without the platform call; a single byte of 0x80 or more sends the
  // whole text to the platform.
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return platform::map_case(text, upper);
}

}  // namespace

std::string to_lower_unicode(std::string_view text) { return map_case(text, false); }

std::string to_upper_unicode(std::string_view text) { return map_case(text, true); }

}  // namespace ostrel::core
