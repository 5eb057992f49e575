// A frame painted beneath content whose size is known only after drawing it (cards, chips,
// pills), and text at a named size and colour.
#pragma once

#include <imgui.h>

#include <string_view>

#include "ui/assets/fonts.h"

namespace ostrel::gui::ui::frame {

struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct Style {
  ImU32 fill = 0;
  ImU32 border = 0;
  float border_width = 0;
  float radius = 0;
  Margins margins;
  float width = 0;       // outer width; 0: as wide as the content
  float min_height = 0;  // outer height at least
};

// The white card of the screens at an outer width.
Style card(float width);

// Opens a frame at the cursor; returns the width left for content (0 when the frame is as
// wide as its content). Frames nest; each begin has its end.
float begin(const Style& style);
// Paints the frame under what was drawn since begin and leaves the cursor after it.
void end();

// One label at the size and colour, in the face.
void text(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Proportional);
ImVec2 text_size(std::string_view text, float size, FontFace face = FontFace::Proportional);

// Wraps the following texts at a screen position (the toolkit's wrap position is local to the window).
void push_wrap_at(float screen_x);

// A button drawn in one look: text size and colour, fill with its hover and press shades,
// border and corner radius.
struct ButtonLook {
  float text_size = 12.5f;
  ImU32 text = 0;
  ImU32 fill = 0, hovered = 0, pressed = 0;
  ImU32 border = 0;
  float border_width = 0;
  float radius = 0;
  ImVec2 padding{-1, -1};  // negative: the theme's
};
// Width 0: as wide as the label and the padding; height 0: as high. A pointing hand on hover
// when `hand` is set.
bool button(const char* label, const ButtonLook& look, ImVec2 size = ImVec2(0, 0), bool hand = false);

// A button without fill and border whose label is drawn at the size and colour.
bool flat_button(const char* label, float size, ImU32 colour);
ImVec2 flat_button_size(const char* label, float size);

}  // namespace ostrel::gui::ui::frame
