// The native window runner: one GLFW window drawn by Dear ImGui through OpenGL 3 or Vulkan.
// It builds the application with a factory once the window exists, calls its update once
// per frame and returns when the window closes (or could not be opened).
//
// A frame runs when input arrives, when a repaint is requested (UiContext, from any thread)
// or when a requested delay runs out; the application asks for its own regular frames
// (request_repaint_after every frame). In update() the application draws with the toolkit:
// fonts through ui::font(), pictures through ui::image("bytes://../../assets/…") once the
// factory has called install_image_loaders(creation.textures).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/ui_context.h"
#include "core/result.h"
#include "startup/renderer_choice.h"

struct ImGuiContext;

namespace ostrel::gui::ui {

class TextureUploader;

// The application the runner drives. update() runs on the UI thread between the toolkit's
// NewFrame and Render, with the toolkit context current; the application draws its whole
// window there. The runner draws nothing else.
class App {
 public:
  virtual ~App() = default;
  virtual void update(const app::UiContext& ui) = 0;
};

// What the factory is given once the window exists.
struct CreationContext {
  app::UiContext ui;                    // repaint requests, may be copied into worker threads
  ImGuiContext* imgui = nullptr;        // the toolkit context of this window
  TextureUploader* textures = nullptr;  // hand to install_image_loaders
  startup::Renderer renderer = startup::Renderer::OpenGl;
};

using AppFactory = std::function<std::unique_ptr<App>(const CreationContext&)>;

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const unsigned char> rgba;  // width * height * 4 bytes
};

struct WindowOptions {
  int inner_width = 800, inner_height = 600;
  int min_inner_width = 0, min_inner_height = 0;  // 0: no minimum
  std::optional<WindowIcon> icon;
  std::optional<std::string> title;  // none: the application name
  bool persist_window = false;       // the toolkit's saved window state (imgui.ini)
  startup::Renderer renderer = startup::Renderer::OpenGl;
};

// Opens the window, runs until it is closed and tears everything down again (GLFW included,
// so another attempt may follow). The error's display text says what could not be set up.
core::Status run_native(const std::string& app_name, const WindowOptions& options, const AppFactory& factory);

}  // namespace ostrel::gui::ui
