/*
 * Maps case through LCMapStringEx in the invariant locale, converting UTF-8 to UTF-16 and back.
 */
#include "core/platform/case_map.h"

#include <windows.h>

#include "core/platform/win_error.h"
#include "core/utf8.h"

namespace ostrel::core::platform {

std::string map_case(std::string_view utf8, bool upper) {
  const std::wstring wide = utf8_to_wide(to_utf8_lossy(utf8));
  if (wide.empty()) return {};
  const DWORD flags = (upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE) | LCMAP_LINGUISTIC_CASING;
  // This first call has no output buffer and only asks for the mapped length, which may differ
  // from the input's.
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr, 0);
  // On failure the text comes back unmapped, only cleaned of ill-formed bytes.
  if (n <= 0) return to_utf8_lossy(utf8);
  std::wstring out(static_cast<size_t>(n), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                nullptr, 0);
  return wide_to_utf8(out);
}

}  // namespace ostrel::core::platform
