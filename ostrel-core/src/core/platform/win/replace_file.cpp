#include <windows.h>

#include <string>

#include "core/platform/replace_file.h"
#include "core/platform/win_error.h"

namespace ostrel::core::platform {

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return make_error(win_error_text(GetLastError()));
  }
  return {};
}

}  // namespace ostrel::core::platform
