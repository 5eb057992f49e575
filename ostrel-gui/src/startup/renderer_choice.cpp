/*
 * Chooses the renderer the window runs with. A valid QX_RENDERER word gets exactly one attempt
 * with that renderer. Otherwise OpenGL is tried first and Vulkan only after OpenGL fails. Each
 * step writes a line through the caller's log.
 */
#include "startup/renderer_choice.h"

#include <fmt/format.h>

#include "core/utf8.h"

namespace ostrel::gui::startup {

std::string_view renderer_name(Renderer renderer) {
  return renderer == Renderer::OpenGl ? kOpenGlRendererName : kVulkanRendererName;
}

std::optional<Renderer> forced_renderer(const std::optional<std::string>& qx_renderer) {
  // An unset value or invalid UTF-8 forces nothing, so the normal fallback order applies.
  if (!qx_renderer || !core::is_valid_utf8(*qx_renderer)) return std::nullopt;
  if (*qx_renderer == kOpenGlRendererName) return Renderer::OpenGl;
  if (*qx_renderer == kVulkanRendererName) return Renderer::Vulkan;
  return std::nullopt;
}

core::Status run_with_fallback(const std::optional<std::string>& qx_renderer, const RunWithRenderer& run,
                               const LogLine& log) {
  // A forced renderer gets no fallback; its status is returned whatever it is.
  if (const auto forced = forced_renderer(qx_renderer)) {
    const std::string_view name = renderer_name(*forced);
    log(fmt::format("рендерер: принудительно {} (QX_RENDERER={})", name, name));
    return run(*forced);
  }

  const std::string_view first = renderer_name(Renderer::OpenGl);
  const std::string_view second = renderer_name(Renderer::Vulkan);
  log(fmt::format("рендерер: пробую {} (OpenGL)…", first));
  core::Status status = run(Renderer::OpenGl);
  // A successful OpenGL run returns at once without a success line.
  if (status.ok()) return status;

  log(fmt::format("{} не запустился: {} — переключаюсь на {} (DirectX 12/Vulkan/Metal)…", first,
                  status.error().display(), second));
  status = run(Renderer::Vulkan);
  if (status.ok()) {
    log(fmt::format("{}: окно создано успешно.", second));
    return status;
  }
  log(fmt::format("{} тоже не запустился: {}", second, status.error().display()));
  // Only the Vulkan error is returned; the OpenGL error survives only in the earlier log line.
  return status;
}

}  // namespace ostrel::gui::startup
