/*
 * Runs the screenshot program as a child process on the given X display, with an empty temporary
 * HOME and the chosen renderer, then loads the PNG it wrote.
 */
#include "support/ui/screenshots.h"

#include <chrono>

#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {

Screenshot render_screenshot(const XvfbDisplay& display, std::string_view state, std::string_view renderer,
                             std::optional<std::filesystem::path> png) {
  namespace fs = std::filesystem;
  Screenshot shot;
  shot.png = png.value_or(fs::path(::ostrel::test::build_paths::screenshot_dir()) /
                          (std::string(state) + "-" + std::string(renderer) + ".png"));
  fs::create_directories(shot.png.parent_path());
  // The old picture is removed first, so a run that writes none cannot pass on a stale file.
  fs::remove(shot.png);
  TempDir home;
  Environment env = base_environment();
  env["DISPLAY"] = display.name();
  env["HOME"] = home.path().string();
  env["QX_RENDERER"] = std::string(renderer);
  // Under AddressSanitizer the graphics drivers' own leftovers at exit are not ours to judge.
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  const Finished run =
      run_process({::ostrel::test::build_paths::ui_screenshots_exe(), std::string(state), shot.png.string()}, env,
                  std::chrono::seconds(60));
  shot.status = run.status;
  shot.output = run.out;
  // Pixels are loaded only after a zero exit status; otherwise they stay empty and output holds
  // what the program printed.
  if (run.status == 0) shot.pixels = load_png(shot.png);
  return shot;
}

}  // namespace ostrel::test
