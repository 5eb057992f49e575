/*
 * Sends every GLFW error to the log and keeps the latest description under a mutex.
 * with_glfw_error appends that description to an error text, and take_glfw_error clears it before
 * the next failure.
 */
#include "ui/runner/glfw_errors.h"

#include <GLFW/glfw3.h>

#include <mutex>

#include "core/logging.h"

namespace ostrel::gui::ui {
namespace {

// GLFW may report from whichever thread called it.
std::mutex g_mutex;
std::string g_last;

void on_glfw_error(int code, const char* description) {
  // A null description is logged and kept as an empty string.
  const std::string text = description != nullptr ? description : "";
  core::log_warn("ostrel_gui::window", "GLFW {:#x}: {}", code, text);
  std::lock_guard lock(g_mutex);
  g_last = text;
}

}  // namespace

void install_glfw_error_capture() { glfwSetErrorCallback(on_glfw_error); }

std::string take_glfw_error() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_last, {});
}

std::string with_glfw_error(const std::string& what) {
  const std::string detail = take_glfw_error();
  return detail.empty() ? what : what + ": " + detail;
}

}  // namespace ostrel::gui::ui
