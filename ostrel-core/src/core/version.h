// The program's own name and version (the platform layer and the engines name the program too).
#pragma once

namespace ostrel::core {

inline constexpr const char* kAppVersion = "0.1.0";
inline constexpr const char* kAppName = "Velisto";

}  // namespace ostrel::core
