// A page that shows every control of the widget kit, for headless tests, screenshots and
// the frame benchmark. The controls stand at fixed places so pictures can be probed there.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace ostrel::gui::testing {

struct KitPage {
  size_t segment = 1;
  std::string message =
      "Здравствуйте! 👋 Скидка 20% до пятницы 🔥\nПишите ✔️ если интересно 🎉";
  std::optional<std::string> last_pick;
  int help_clicks = 0;
  float start_hover = 0;
  bool open_picker = false;  // opens the emoji popup in the next frame (screenshots, benchmark)
};

inline constexpr const char* kKitMessageField = "##kit_message";

// Top left corners of the controls.
inline constexpr ImVec2 kAccentAt(40, 64), kGhostAt(170, 64), kSecondaryAt(280, 64), kOutlineAt(400, 64),
    kSmallAt(580, 67), kHelpAt(720, 70), kSegmentAt(40, 116);
inline constexpr ImVec2 kStartAt(40, 166), kStartSize(220, 46);
inline constexpr ImVec2 kMessageCardAt(20, 250), kPreviewCardAt(500, 250);
inline constexpr float kMessageCardWidth = 460, kPreviewCardWidth = 380;

// The page's window, filling the display.
void draw_kit_page(KitPage& page);

}  // namespace ostrel::gui::testing
