#include <windows.h>

#include <string>

#include "core/platform/replace_file.h"
#include "core/platform/win_error.h"

namespace ostrel::core::platform {

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The data first, then the rename written through: the new name never points at data that
  // a power cut could still lose.
  const HANDLE h =
      CreateFileW(from.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return make_error(win_error_text(GetLastError()));
  const BOOL flushed = FlushFileBuffers(h);
  const DWORD flush_error = GetLastError();
  CloseHandle(h);
  if (!flushed) return make_error(win_error_text(flush_error));
  if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return make_error(win_error_text(GetLastError()));
  }
  return {};
}

}  // namespace ostrel::core::platform
