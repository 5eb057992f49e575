// Renders a named state of the screenshot program (tests/ui/screenshots) in the real window on
// a display, with one renderer, by default into build/test/screenshots/<state>-<renderer>.png.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/processes/gui_process.h"
#include "support/ui/png_pixels.h"

namespace ostrel::test {

struct Screenshot {
  std::filesystem::path png;
  int status = -1;     // the program's exit status
  std::string output;  // what it printed
  std::optional<Pixels> pixels;
};

// Runs the program once (renderer: "opengl" or "vulkan") and loads its picture, written to
// `png` (default: the screenshot folder's <state>-<renderer>.png).
Screenshot render_screenshot(const XvfbDisplay& display, std::string_view state, std::string_view renderer,
                             std::optional<std::filesystem::path> png = std::nullopt);

}  // namespace ostrel::test
