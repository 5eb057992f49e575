#include <windows.h>

#include <string>

#include "core/platform/exe_path.h"

namespace ostrel::core::platform {

std::optional<std::filesystem::path> executable_path() {
  // GetModuleFileNameW fills the whole buffer (and truncates) when the path does not fit:
  // grow it until the answer is shorter than the buffer. Long paths may reach 32767 units.
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    if (buf.size() >= 65536) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace ostrel::core::platform
