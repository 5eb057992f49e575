// Replaces a file with another one in a single step (rename over the target).
#pragma once

#include <filesystem>

#include "core/result.h"

namespace ostrel::core::platform {

// Moves `from` onto `to`, replacing `to` if it exists. Both must be on one volume. The data of
// `from` reaches the disk before the rename, and the rename before the answer, so after a
// power cut `to` holds the old file or the whole new one.
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ostrel::core::platform
