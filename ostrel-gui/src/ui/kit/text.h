// Text at the sizes and colours of the screens, drawn with the baked font nearest to the
// size (at that font's own pixel size, so glyphs stay sharp).
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "ui/assets/fonts.h"

namespace ostrel::gui::ui::kit {

struct TextStyle {
  float size = kDefaultFontSize;
  ImU32 colour = 0;
  FontFace face = FontFace::Proportional;
};

// The atlas font for the style (the toolkit's current font before the fonts are built).
ImFont* font_of(const TextStyle& style);

// Size of the text in the style; wrapped at `wrap_width` when it is positive.
ImVec2 text_size(std::string_view text, const TextStyle& style, float wrap_width = 0.0f);

// A label: the text as one item at the cursor (no wrapping).
void label(std::string_view text, const TextStyle& style);

// The text when it is at most `width` wide in the style, else its longest beginning that is,
// with "…": never cut inside a number, and blanks, "·" and a figure's sign before the cut
// dropped; "…" alone when nothing else fits.
std::string ellipsized(std::string_view text, const TextStyle& style, float width);

// A file name when it is at most `width` wide in the style, else its beginning and end around
// "…" in the middle, the end always holding the extension; past that, ellipsized.
std::string middle_ellipsized(std::string_view name, const TextStyle& style, float width);

// A label wrapped at the available width.
void wrapped_label(std::string_view text, const TextStyle& style);

// Text wrapped within `wrap_width` (the available width when 0), each line centred in
// the available width; line feeds start new lines. One item.
void centred_wrapped_text(std::string_view text, const TextStyle& style, float wrap_width = 0.0f);

}  // namespace ostrel::gui::ui::kit
