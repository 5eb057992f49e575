// GLFW reports its errors through a callback: keep the last one for error texts and pass
// each to the log as a warning.
#pragma once

#include <string>

namespace ostrel::gui::ui {

void install_glfw_error_capture();

// The description of the last GLFW error since the previous call ("" when none).
std::string take_glfw_error();

// "what: GLFW's description", or just "what" when GLFW said nothing.
std::string with_glfw_error(const std::string& what);

}  // namespace ostrel::gui::ui
