// The program's own version.
#pragma once

namespace ostrel::gui::startup {

inline constexpr const char* kAppVersion = "0.1.0";
inline constexpr const char* kAppName = "Velisto";

}  // namespace ostrel::gui::startup
