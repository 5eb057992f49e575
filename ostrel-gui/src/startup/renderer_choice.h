// Which renderer the window runner uses: QX_RENDERER forces one for a single attempt;
// otherwise OpenGL is tried first and the second renderer (Vulkan) after a failure.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::gui::startup {

enum class Renderer { OpenGl, Vulkan };

// The QX_RENDERER words (compared exactly), also used in the start-up lines.
inline constexpr std::string_view kOpenGlRendererName = "opengl";
inline constexpr std::string_view kVulkanRendererName = "vulkan";

std::string_view renderer_name(Renderer renderer);

// The renderer that QX_RENDERER forces: its value must be valid UTF-8 and equal one of the
// two words exactly; anything else (unset included) forces nothing.
std::optional<Renderer> forced_renderer(const std::optional<std::string>& qx_renderer);

// Runs the window with one renderer until it closes; an error when it could not run.
using RunWithRenderer = std::function<core::Status(Renderer)>;
using LogLine = std::function<void(std::string_view)>;

// The start-up order of renderer attempts, writing its lines through `log`. Returns success
// or the error of the last attempt.
core::Status run_with_fallback(const std::optional<std::string>& qx_renderer, const RunWithRenderer& run,
                               const LogLine& log);

}  // namespace ostrel::gui::startup
