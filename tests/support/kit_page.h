// A page that shows every control of the widget kit, for headless tests, screenshots and
// the frame benchmark. Draws into the current window.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace ostrel::gui::testing {

struct KitPage {
  size_t segment = 0;
  std::string message = "Здравствуйте! 👋 Скидка 20% до пятницы 🔥\nПишите ✔️ если интересно 🎉";
  std::optional<std::string> last_pick;
  int help_clicks = 0;
  float start_hover = 0;
};

inline constexpr const char* kKitMessageField = "##kit_message";

// The page's window, filling the display.
void draw_kit_page(KitPage& page);

}  // namespace ostrel::gui::testing
