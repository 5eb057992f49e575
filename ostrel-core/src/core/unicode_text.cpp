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

std::string trim_unicode_start(std::string_view text) { return std::string(text.substr(leading_ws_end(text))); }

std::string trim_unicode_end(std::string_view text) { return std::string(text.substr(0, trailing_ws_start(text))); }

std::string trim_unicode(std::string_view text) {
  const size_t b = leading_ws_end(text);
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
