/*
 * Writes text as a TOML basic string. It decodes one scalar value at a time, so the escape is
 * chosen per character and well-formed characters are copied byte for byte.
 */
#include "core/toml_text.h"

#include <fmt/format.h>

#include "core/utf8.h"

namespace ostrel::core {

std::string toml_basic_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t cp = decode_next(text, i);
    switch (cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\b':
        out += "\\b";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\f':
        out += "\\f";
        break;
      case U'\r':
        out += "\\r";
        break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
          out += fmt::format("\\u{:04X}", static_cast<uint32_t>(cp));
        } else if (cp == 0xFFFD) {
          append_utf8(out, cp);  // also stands for an ill-formed sequence
        } else {
          // The original bytes of a well-formed character are copied, so nothing else is
          // re-encoded.
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace ostrel::core
