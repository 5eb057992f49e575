// Labels in a given size, colour and face, and frameless text buttons.
#pragma once

#include <imgui.h>

#include <string_view>

#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::widgets {

struct TextStyle {
  float size = kDefaultFontSize;
  ImU32 colour = palette::kBody;
  FontFace face = FontFace::Proportional;
};

inline TextStyle strong(float size, ImU32 colour) { return {size, colour, FontFace::Strong}; }
inline TextStyle mono(float size, ImU32 colour) { return {size, colour, FontFace::Monospace}; }

// One line as wide as its text.
void label(std::string_view text, TextStyle style);
// Wraps at the right edge of the available width.
void wrapped_label(std::string_view text, TextStyle style);
// The size the text takes in that style.
ImVec2 text_size(std::string_view text, TextStyle style);
// A button that is only its text; hovering shows the hand cursor.
bool text_button(const char* text, TextStyle style);
// The width text_button() takes for the text.
float text_button_width(std::string_view text, TextStyle style);

}  // namespace ostrel::gui::ui::widgets
