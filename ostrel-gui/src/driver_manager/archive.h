// Takes the one driver executable out of a downloaded archive.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace ostrel::gui::driver_manager {

// Each writes the first regular-file entry whose last name component equals the target's
// file name to `target` (through a temporary file beside it, renamed into place, executable
// on POSIX). Nothing else is written; links, folders and other special entries are skipped,
// and an entry's own path never decides where anything lands.

// ZIP archive.
core::Status extract_driver_zip(std::string_view archive, const std::filesystem::path& target);

// gzip-compressed tar archive.
core::Status extract_driver_tar_gz(std::string_view archive, const std::filesystem::path& target);

}  // namespace ostrel::gui::driver_manager
