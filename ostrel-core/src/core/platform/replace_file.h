// Replaces a file with another one in a single step (rename over the target).
#pragma once

#include <filesystem>

#include "core/result.h"

namespace ostrel::core::platform {

// Moves `from` onto `to`, replacing `to` if it exists. Both must be on one volume.
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ostrel::core::platform
