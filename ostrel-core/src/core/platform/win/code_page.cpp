#include "core/platform/code_page.h"

#include <windows.h>

#include <string>

#include "core/platform/win_error.h"

namespace ostrel::core::platform {

Result<std::string> decode_code_page(std::string_view bytes, const CodePage& page) {
  if (bytes.empty()) return std::string();
  if (!IsValidCodePage(page.windows))
    return make_error(std::string(page.name) + ": code page " + std::to_string(page.windows) + " is not installed");
  // The sets are single-byte: one byte, at most one UTF-16 unit.
  std::wstring wide(bytes.size(), L'\0');
  int n = MultiByteToWideChar(page.windows, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                              wide.data(), static_cast<int>(wide.size()));
  if (n <= 0) {
    // A byte the set leaves undefined: byte by byte, U+FFFD for each such byte (the
    // system's own fallback would hand out private-use characters).
    n = 0;
    for (const char b : bytes) {
      wchar_t c = 0;
      wide[static_cast<size_t>(n++)] =
          MultiByteToWideChar(page.windows, MB_ERR_INVALID_CHARS, &b, 1, &c, 1) == 1 ? c : L'\xFFFD';
    }
  }
  wide.resize(static_cast<size_t>(n));
  return wide_to_utf8(wide);
}

}  // namespace ostrel::core::platform
