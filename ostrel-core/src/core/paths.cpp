/*
 * Works out the data folder from the executable's path, falling back to the current folder and
 * then ".". It also creates the standard subfolders under a given base.
 */
#include "core/paths.h"

#include <system_error>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/platform/exe_path.h"

namespace ostrel::core {

std::filesystem::path data_dir_for_executable(const std::optional<std::filesystem::path>& exe) {
  if (exe) {
    std::filesystem::path parent = exe->parent_path();
    // An empty parent, as for a bare file name, is not used and falls through to the current
    // folder.
    if (!parent.empty() && parent != *exe) return parent;  // "/" is its own parent
  }
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec && !cwd.empty()) return cwd;
  return ".";
}

std::filesystem::path app_data_dir() { return data_dir_for_executable(platform::executable_path()); }

Status ensure_standard_dirs(const std::filesystem::path& base) {
  for (const std::string_view name : kStandardDirs) {
    OSTREL_TRY_STATUS(make_directories(base / path_from_utf8(name)));
  }
  return {};
}

}  // namespace ostrel::core
