/*
 * Opens one GLFW window, sets up the toolkit context and the chosen render backend, builds the
 * application through the factory, then runs an event-driven frame loop until the window is
 * closed. Every resource is recorded in an Attempt, whose destructor tears them down on every
 * return path, so an early error still leaves GLFW terminated. GLFW input callbacks set a
 * file-scope atomic flag, which makes the loop draw two frames after input. Otherwise the loop
 * sleeps until the RepaintRequests deadline. The window stays hidden until its first frame has
 * been rendered.
 */
#include "ui/runner/window_runner.h"

#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <atomic>

#include "ui/assets/fonts.h"
#include "ui/assets/images.h"
#include "ui/kit/theme.h"
#include "ui/runner/glfw_errors.h"
#include "ui/runner/render_backend.h"
#include "ui/runner/repaint_requests.h"

namespace ostrel::gui::ui {
namespace {

// Input and window events need a second frame: the toolkit lays out popups and freshly
// opened windows one frame late.
std::atomic<bool> g_input_seen{false};

// The frame loop clears this with exchange(false), so any number of events between two frames
// collapse into one mark.
void mark_input() { g_input_seen = true; }

// Each callback ignores its arguments: only the fact that an event arrived matters to the loop.
void install_input_marks(GLFWwindow* window) {
  // Installed before the toolkit's own callbacks, which chain to these.
  glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { mark_input(); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { mark_input(); });
  glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { mark_input(); });
  glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { mark_input(); });
  glfwSetCharCallback(window, [](GLFWwindow*, unsigned int) { mark_input(); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { mark_input(); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { mark_input(); });
  glfwSetWindowSizeCallback(window, [](GLFWwindow*, int, int) { mark_input(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { mark_input(); });
}

// Everything one attempt set up, torn down in reverse order whatever happened.
struct Attempt {
  bool glfw = false;
  GLFWwindow* window = nullptr;
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<RenderBackend> backend;
  std::shared_ptr<RepaintRequests> repaint;
  std::unique_ptr<App> app;

  // The app goes first because it was built with raw pointers to the backend and the toolkit
  // context. The backend shuts down before the context is destroyed, the window outlives both, and
  // GLFW is terminated last. Each step checks its member, so a partly built attempt tears down
  // only what exists.
  ~Attempt() {
    app.reset();
    uninstall_image_loaders();
    if (backend) backend->shutdown();
    if (imgui != nullptr) {
      forget_fonts();
      ImGui::DestroyContext(imgui);
    }
    if (repaint) repaint->detach();
    if (window != nullptr) glfwDestroyWindow(window);
    if (glfw) glfwTerminate();
  }
};

}  // namespace

core::Status run_native(const std::string& app_name, const WindowOptions& options, const AppFactory& factory) {
  Attempt at;
  install_glfw_error_capture();
  // Discards any stale captured error so that with_glfw_error reports only failures from this
  // attempt.
  take_glfw_error();
  if (glfwInit() != GLFW_TRUE) return core::make_error(with_glfw_error("GLFW: не удалось запустить"));
  // Set straight after a successful init so that the destructor terminates GLFW even if a later
  // step returns early.
  at.glfw = true;

  at.backend = options.renderer == startup::Renderer::Vulkan ? make_vulkan_backend() : make_opengl_backend();
  // prepare runs before glfwCreateWindow, so whatever it configures applies to the window created
  // below.
  if (core::Status st = at.backend->prepare(); !st.ok()) return st;

  // Shown once the first frame is drawn, so it never appears blank.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  const std::string title = options.title.value_or(app_name);
  at.window = glfwCreateWindow(options.inner_width, options.inner_height, title.c_str(), nullptr, nullptr);
  if (at.window == nullptr) {
    const char* what = options.renderer == startup::Renderer::Vulkan ? "не удалось создать окно"
                                                                     : "не удалось создать окно OpenGL 3.3";
    return core::make_error(with_glfw_error(what));
  }
  // Zero or negative means no limit for that side. For example, a minimum of 640×0 sets the limits
  // to (640, GLFW_DONT_CARE).
  if (options.min_inner_width > 0 || options.min_inner_height > 0)
    glfwSetWindowSizeLimits(at.window, options.min_inner_width > 0 ? options.min_inner_width : GLFW_DONT_CARE,
                            options.min_inner_height > 0 ? options.min_inner_height : GLFW_DONT_CARE, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
  // The icon is used only when the buffer holds at least width*height*4 bytes, e.g. 4096 for
  // 32×32. The product is computed in size_t.
  if (options.icon &&
      options.icon->rgba.size() >= static_cast<size_t>(options.icon->width) * options.icon->height * 4) {
    GLFWimage icon{options.icon->width, options.icon->height, const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(at.window, 1, &icon);
  }
  install_input_marks(at.window);

  at.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // The toolkit writes no ini file unless persist_window is set, and never writes a log file.
  if (!options.persist_window) io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (core::Status st = build_fonts(io.Fonts); !st.ok()) return st;
  theme::apply(at.imgui);

  if (core::Status st = at.backend->init(at.window); !st.ok()) return st;

  at.repaint = std::make_shared<RepaintRequests>();
  CreationContext creation{app::UiContext(at.repaint), at.imgui, at.backend.get(), options.renderer};
  at.app = factory(creation);
  // A null app is an error; the Attempt destructor still tears down everything built so far.
  if (!at.app) return core::make_error("приложение не создано");

  const float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The number of frames still to draw before the loop may block. It starts at 2 because the
  // toolkit lays out new windows one frame late.
  int frames_due = 2;
  while (glfwWindowShouldClose(at.window) == GLFW_FALSE) {
    if (frames_due > 0) {
      glfwPollEvents();
    } else {
      // A negative value means no deadline, so the loop blocks until an event arrives; a positive
      // value sleeps at most that long; zero means a repaint is already due. Any wakeup then draws
      // one frame.
      const double wait = at.repaint->seconds_to_deadline();
      if (wait < 0)
        glfwWaitEvents();
      else if (wait > 0)
        glfwWaitEventsTimeout(wait);
      else
        glfwPollEvents();
      frames_due = 1;
    }
    at.repaint->take_due();
    // Input from this batch of events raises the count to 2, so a follow-up frame shows late
    // layout.
    if (g_input_seen.exchange(false)) frames_due = std::max(frames_due, 2);
    // A close requested by the events just handled skips drawing.
    if (glfwWindowShouldClose(at.window) == GLFW_TRUE) break;

    at.backend->new_frame();
    ImGui::NewFrame();
    at.app->update(creation.ui);
    ImGui::Render();
    if (core::Status st = at.backend->render(ImGui::GetDrawData(), clear); !st.ok()) return st;
    --frames_due;
    // Trace: the count starts at 2; the first frame leaves 1 and shows the window, keeping 1; the
    // second frame leaves 0; the third pass waits.
    if (glfwGetWindowAttrib(at.window, GLFW_VISIBLE) == GLFW_FALSE) {
      glfwShowWindow(at.window);
      frames_due = std::max(frames_due, 1);
    }
  }
  return {};
}

}  // namespace ostrel::gui::ui
