// The visual theme, written into the GUI toolkit's style at the start of every frame.
#pragma once

#include <cstdint>

struct ImGuiContext;

namespace ostrel::gui::theme {

// An sRGB colour with straight (not premultiplied) alpha.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba rgb(uint32_t hex, uint8_t alpha = 255) {
  return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex), alpha};
}

struct Stroke {
  float width = 0;
  Rgba color;
};

// Looks of one widget state.
struct WidgetVisuals {
  Rgba bg_fill;
  Stroke bg_stroke;
  Stroke fg_stroke;  // text and marks
  float rounding = 0;
};

struct Shadow {
  float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
  Rgba color;
};

struct Values {
  Rgba panel_fill = rgb(0xFFFFFF);
  Rgba window_fill = rgb(0xFFFFFF);
  Stroke window_stroke{1.0f, rgb(0xE3E8F0)};
  float window_rounding = 14;
  float menu_rounding = 10;
  Shadow window_shadow{0, 8, 28, 0, rgb(0x000000, 28)};
  Rgba faint_bg = rgb(0xF8FAFC);
  Rgba extreme_bg = rgb(0xFFFFFF);
  Rgba selection_fill = rgb(0xCEE0FA);
  Stroke selection_stroke{1.5f, rgb(0x2A6FDB)};
  WidgetVisuals noninteractive{rgb(0xF8FAFC), {1.0f, rgb(0xE3E8F0)}, {1.0f, rgb(0x5B6675)}, 5};
  WidgetVisuals inactive{rgb(0xFFFFFF), {1.0f, rgb(0xE3E8F0)}, {1.0f, rgb(0x3D4757)}, 5};
  WidgetVisuals hovered{rgb(0xEFF3F8), {1.0f, rgb(0x2A6FDB)}, {1.0f, rgb(0x16233A)}, 5};
  WidgetVisuals active{rgb(0x2A6FDB), {1.0f, rgb(0x2A6FDB)}, {1.5f, rgb(0xFFFFFF)}, 5};
  // The open state keeps the light visuals' text colour (not set here).
  WidgetVisuals open{rgb(0xFFFFFF), {1.0f, rgb(0xE3E8F0)}, {}, 5};
  float item_spacing_x = 8, item_spacing_y = 6;
  float button_padding_x = 12, button_padding_y = 6;
};

// The theme's values (what the toolkit's style cannot hold, such as the window shadow and
// the per-state borders, is drawn by the widget kit from here).
const Values& values();

// Replaces the context's style: the current style with the toolkit's light colours and the
// theme's values on top. Reads no setting.
void apply(ImGuiContext* context);

}  // namespace ostrel::gui::theme
