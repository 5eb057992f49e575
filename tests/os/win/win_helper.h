// The Windows-only tests' helper program (helper/win_helper.cpp) and what it writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs_path.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {

inline std::filesystem::path win_helper_exe() {
  return core::path_from_utf8(::ostrel::test::build_paths::win_helper_exe());
}

// The lines of a text file the helper wrote (a final line feed ends the last line).
inline std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::string text = read_all(file);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace ostrel::test
