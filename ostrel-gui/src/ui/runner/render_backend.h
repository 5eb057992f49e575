// One renderer of the window runner (OpenGL 3 or Vulkan) with the GLFW platform backend.
#pragma once

#include <memory>

#include "core/result.h"
#include "ui/assets/images.h"

struct GLFWwindow;
struct ImDrawData;

namespace ostrel::gui::ui {

class RenderBackend : public TextureUploader {
 public:
  // Before the window exists: window hints, and for Vulkan the instance and device.
  virtual core::Status prepare() = 0;
  // After the window exists (the toolkit context is current, its fonts built).
  virtual core::Status init(GLFWwindow* window) = 0;
  virtual void new_frame() = 0;
  // Draws and presents one frame.
  virtual core::Status render(ImDrawData* draw_data, const float clear_rgba[4]) = 0;
  // Releases everything init and prepare made (safe after a failed init).
  virtual void shutdown() = 0;
};

std::unique_ptr<RenderBackend> make_opengl_backend();
std::unique_ptr<RenderBackend> make_vulkan_backend();

}  // namespace ostrel::gui::ui
