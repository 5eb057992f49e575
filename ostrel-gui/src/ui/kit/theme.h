// The visual theme, written into the GUI toolkit's style at the start of every frame.
#pragma once

#include <cstdint>

#include "ui/kit/palette.h"

struct ImGuiContext;

namespace ostrel::gui::theme {

// An sRGB colour with straight (not premultiplied) alpha.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A palette colour, its own alpha kept unless one is given.
constexpr Rgba rgba(ImU32 packed) {
  return {static_cast<uint8_t>(packed >> IM_COL32_R_SHIFT), static_cast<uint8_t>(packed >> IM_COL32_G_SHIFT),
          static_cast<uint8_t>(packed >> IM_COL32_B_SHIFT), static_cast<uint8_t>(packed >> IM_COL32_A_SHIFT)};
}
constexpr Rgba rgba(ImU32 packed, uint8_t alpha) { return rgba(ui::palette::with_alpha(packed, alpha)); }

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
  Rgba panel_fill = rgba(ui::palette::kCard);
  Rgba window_fill = rgba(ui::palette::kCard);
  Stroke window_stroke{1.0f, rgba(ui::palette::kBorder)};
  float window_rounding = 14;
  float menu_rounding = 10;
  Shadow window_shadow{0, 8, 28, 0, rgba(ui::palette::kShadow, 28)};
  Rgba faint_bg = rgba(ui::palette::kPanel);
  Rgba extreme_bg = rgba(ui::palette::kCard);
  Rgba selection_fill = rgba(ui::palette::kSelectionFill);
  Stroke selection_stroke{1.5f, rgba(ui::palette::kAccent)};
  WidgetVisuals noninteractive{
      rgba(ui::palette::kPanel), {1.0f, rgba(ui::palette::kBorder)}, {1.0f, rgba(ui::palette::kBody)}, 5};
  WidgetVisuals inactive{
      rgba(ui::palette::kCard), {1.0f, rgba(ui::palette::kBorder)}, {1.0f, rgba(ui::palette::kStrongText)}, 5};
  WidgetVisuals hovered{
      rgba(ui::palette::kHoveredFill), {1.0f, rgba(ui::palette::kAccent)}, {1.0f, rgba(ui::palette::kDark)}, 5};
  WidgetVisuals active{
      rgba(ui::palette::kAccent), {1.0f, rgba(ui::palette::kAccent)}, {1.5f, rgba(ui::palette::kCard)}, 5};
  // The open state keeps the light visuals' text colour (not set here).
  WidgetVisuals open{rgba(ui::palette::kCard), {1.0f, rgba(ui::palette::kBorder)}, {}, 5};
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
