// The OpenGL 3.3 core renderer.
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F  // OpenGL 1.2: Windows' gl.h stops at 1.1
#endif
#include <GLFW/glfw3.h>

#include <cstdint>

#include "ui/runner/glfw_errors.h"
#include "ui/runner/render_backend.h"

namespace ostrel::gui::ui {
namespace {

class OpenGlBackend final : public RenderBackend {
 public:
  core::Status prepare() override {
    // Asks for a 3.3 core, forward-compatible context. The window created afterwards takes these
    // hints, so prepare must run before it.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return {};
  }

  core::Status init(GLFWwindow* window) override {
    window_ = window;
    glfwMakeContextCurrent(window);
    // A swap interval of 1 ties buffer swaps to the display refresh.
    glfwSwapInterval(1);
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) return core::make_error("GLFW: не удалось подключить окно");
    // The ready flags record which toolkit backends started, so that after a failure midway
    // shutdown undoes only those.
    glfw_ready_ = true;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
      return core::make_error("OpenGL 3: не удалось запустить отрисовку");
    gl_ready_ = true;
    return {};
  }

  void new_frame() override {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
  }

  core::Status render(ImDrawData* draw_data, const float clear[4]) override {
    int w = 0, h = 0;
    // The viewport follows the framebuffer size every frame, and that size can differ from the
    // window size on scaled displays.
    glfwGetFramebufferSize(window_, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(draw_data);
    glfwSwapBuffers(window_);
    return {};
  }

  void shutdown() override {
    if (gl_ready_) ImGui_ImplOpenGL3_Shutdown();
    if (glfw_ready_) ImGui_ImplGlfw_Shutdown();
    // Clearing both flags makes a second shutdown do nothing.
    gl_ready_ = glfw_ready_ = false;
  }

  std::optional<ImTextureID> upload_rgba(const unsigned char* pixels, int width, int height) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return std::nullopt;
    GLint previous = 0;
    // The previously bound texture is bound again afterwards, leaving the toolkit's own binding as
    // it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An alignment of 1 lets rows of any width be read tightly packed at four bytes per pixel.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // On an error from the calls above, the new texture name is deleted and nothing is returned.
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &texture);
      return std::nullopt;
    }
    // The texture name itself travels as the ImTextureID, and release converts it back the same
    // way.
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
  }

  void release(ImTextureID id) override {
    const GLuint texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(id));
    glDeleteTextures(1, &texture);
  }

 private:
  GLFWwindow* window_ = nullptr;
  bool glfw_ready_ = false;
  bool gl_ready_ = false;
};

}  // namespace

std::unique_ptr<RenderBackend> make_opengl_backend() { return std::make_unique<OpenGlBackend>(); }

}  // namespace ostrel::gui::ui
