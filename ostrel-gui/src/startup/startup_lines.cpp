/*
 * Builds the first lines written at start-up: the OS name chosen at compile time, and the
 * executable path in a debug-style quoted form. quoted_debug walks the UTF-8 text one code point
 * at a time. It escapes quotes, backslashes and control characters, and writes each byte of an
 * invalid sequence as \xHH.
 */
#include "startup/startup_lines.h"

#include <fmt/format.h>

#include "core/fs_path.h"
#include "core/utf8.h"
#include "core/version.h"

namespace ostrel::gui::startup {

std::string_view os_name() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

namespace {

// A text between double quotes with the escapes of a debug string.
std::string quoted_debug(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t cp = core::decode_next(text, i);
    // decode_next returns U+FFFD for bad bytes; only the real encoding EF BF BD is kept as a
    // character, anything else that decodes to U+FFFD counts as a replacement.
    const bool replaced = cp == U'\uFFFD' && text.substr(start, i - start) != "\xEF\xBF\xBD";
    if (replaced) {
      // Each byte of the bad sequence is written separately, so a lone 0xFF byte becomes \xFF.
      for (size_t k = start; k < i; ++k) out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[k]));
      continue;
    }
    switch (cp) {
      case U'\\':
        out += "\\\\";
        break;
      case U'"':
        out += "\\\"";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F)
          out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(cp));
        else
          out.append(text.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string debug_path_text(const std::optional<std::filesystem::path>& path) {
  // No path at all is written as the bare word None, with no quotes.
  if (!path) return "None";
  return "Some(" + quoted_debug(core::path_to_utf8(*path)) + ")";
}

std::vector<std::string> start_lines(const std::optional<std::filesystem::path>& executable) {
  return {
      "--- запуск ---",
      fmt::format("версия {}, ОС {}, exe {}", core::kAppVersion, os_name(), debug_path_text(executable)),
  };
}

}  // namespace ostrel::gui::startup
