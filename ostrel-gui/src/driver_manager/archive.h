// Takes the one driver executable out of a downloaded archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace ostrel::gui::driver_manager {

// Each writes the first regular-file entry whose last name component equals the target's
// file name to `target` (through a temporary file beside it, renamed into place, executable
// on POSIX). Nothing else is written; links, folders and other special entries are skipped,
// and an entry's own path never decides where anything lands.

// The entry is streamed to disk. An archive whose entries, as far as they are read, hold more
// than `max_bytes` is refused before more is unpacked, and nothing of it is left behind.

// Far more than any driver (chromedriver is some 20 MB, geckodriver less), far less than a
// small disk or memory: an archive that unpacks to more is broken or hostile.
inline constexpr std::uint64_t kMaxDriverBytes = 512ull << 20;

// ZIP archive.
core::Status extract_driver_zip(std::string_view archive, const std::filesystem::path& target,
                                std::uint64_t max_bytes = kMaxDriverBytes);

// gzip-compressed tar archive.
core::Status extract_driver_tar_gz(std::string_view archive, const std::filesystem::path& target,
                                   std::uint64_t max_bytes = kMaxDriverBytes);

}  // namespace ostrel::gui::driver_manager
