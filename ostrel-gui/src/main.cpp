// The program's entry: the file logger, the start-up lines, the renderer choice and the window.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/paths.h"
#include "core/platform/exe_path.h"
#include "core/version.h"
#include "startup/file_logger.h"
#include "startup/renderer_choice.h"
#include "startup/single_instance.h"
#include "startup/startup_lines.h"
#include "ui/assets/embedded_assets.h"
#include "ui/assets/images.h"
#include "ui/runner/ostrel_window_app.h"
#include "ui/runner/window_runner.h"

namespace ostrel::gui {
namespace {

constexpr int kIconSide = 128;

core::Status run_with_renderer(startup::Renderer renderer) {
  ui::WindowOptions options;
  options.inner_width = 1060;
  options.inner_height = 820;
  options.min_inner_width = 900;
  options.min_inner_height = 640;
  if (const auto icon = ui::find_embedded_asset("qx-icon-128.rgba"))
    options.icon = ui::WindowIcon{kIconSide, kIconSide, *icon};
  options.persist_window = false;
  options.renderer = renderer;
  return ui::run_native(core::kAppName, options, [](const ui::CreationContext& creation) {
    ui::install_image_loaders(creation.textures);
    return ui::make_ostrel_app(creation);
  });
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

[[noreturn]] void end_process(bool ok) {
  // Worker threads are detached and may still run: end the process without static
  // destructors. Every log line is already on disk (glog closes the file per line).
  std::fflush(nullptr);
#ifdef _WIN32
  std::_Exit(ok ? EXIT_SUCCESS : EXIT_FAILURE);  // mingw has no quick_exit
#else
  std::quick_exit(ok ? EXIT_SUCCESS : EXIT_FAILURE);
#endif
}

}  // namespace
}  // namespace ostrel::gui

int main() {
  using namespace ostrel::gui;
  startup::install_file_logger();
  for (const std::string& line : startup::start_lines(ostrel::core::platform::executable_path())) startup::glog(line);
  // Held until the process ends.
  const auto lock =
      startup::take_data_folder(ostrel::core::app_data_dir(), [](std::string_view line) { startup::glog(line); });
  if (!lock) end_process(true);
  const ostrel::core::Status status = startup::run_with_fallback(env_text("QX_RENDERER"), run_with_renderer,
                                                                 [](std::string_view line) { startup::glog(line); });
  end_process(status.ok());
}
