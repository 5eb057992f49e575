// The fonts of the window: DejaVu Sans (proportional), DejaVu Sans Bold (strong) and DejaVu
// Sans Mono, embedded in the program and baked into the toolkit's atlas at every size the
// screens use, with Latin, Cyrillic, the symbols of the program's texts and the emoji
// pictures as colour glyphs.
#pragma once

#include <span>

#include "core/result.h"

struct ImFont;
struct ImFontAtlas;

namespace ostrel::gui::ui {

enum class FontFace { Proportional, Strong, Monospace };

// The toolkit's default text size, and the pixel size of the font that draws it (the
// proportional font of that size is the toolkit's default font).
inline constexpr float kDefaultFontSize = 12.5f;
inline constexpr float kDefaultFontPixels = 13.0f;

// The sizes baked for a face, ascending (whole pixels: the toolkit rasterizes no others).
std::span<const float> baked_font_sizes(FontFace face);

// Adds every font to the atlas and builds it, painting the emoji glyphs. Call once per
// toolkit context, before the renderer creates the font texture.
core::Status build_fonts(ImFontAtlas* atlas);

// The baked font of that face nearest to the size (the larger one on a tie: 12.5 gives the
// 13-pixel font), from the atlas that build_fonts filled last; nullptr before that. Draw
// with the font's own FontSize to keep the glyphs unscaled.
ImFont* font(FontFace face, float size);

// Forgets the fonts of build_fonts (before their atlas is destroyed).
void forget_fonts();

// The code points drawn as colour pictures inside text.
std::span<const char32_t> emoji_glyph_code_points();

}  // namespace ostrel::gui::ui
