// A text button with looks of its own (text size and colour, fill, border, radius, minimum
// height or an exact size), for the one-off buttons of bars, chips and banners.
#pragma once

#include <imgui.h>

namespace ostrel::gui::ui {

struct ButtonLooks {
  float text_size = 12.5f;
  ImU32 text = 0;
  ImU32 fill = 0;  // alpha 0: transparent
  ImU32 border = 0;
  float border_width = 0;
  float radius = 0;
  float min_height = 0;
  ImVec2 exact_size{0, 0};  // non-zero: this size, whatever the text
  ImVec2 padding{-1, -1};   // negative: the theme's button margins
};

// The size the button takes.
ImVec2 styled_button_size(const char* label, const ButtonLooks& looks);
// Draws the button at the cursor; true when clicked. The cursor is a pointing hand over it.
bool styled_button(const char* label, const ButtonLooks& looks);

}  // namespace ostrel::gui::ui
