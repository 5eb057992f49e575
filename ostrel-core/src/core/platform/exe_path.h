// The path of the running executable.
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel::core::platform {

// The full path of the running executable, or nothing when the system does not tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace ostrel::core::platform
