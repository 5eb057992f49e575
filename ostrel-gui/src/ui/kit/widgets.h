// The controls every screen and window uses: the button presets, the segmented control,
// the caption, the file name of a path and the fill of the big start buttons.
//
// A button draws itself at the cursor, as one item, and returns its response; screens
// that need a variant of a preset copy it and change a field:
//   auto style = widgets::preset(widgets::Preset::Secondary); style.text = palette::kError;
//   if (widgets::button("Повторить", style)) ...
#pragma once

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/assets/fonts.h"
#include "ui/kit/paint.h"

namespace ostrel::gui::ui::widgets {

struct ButtonStyle {
  float text_size = 13;
  ImU32 text = 0;
  ImU32 fill = 0;  // 0: transparent
  float border_width = 0;
  ImU32 border = 0;
  kit::CornerRadii rounding;
  float min_height = 0;
  float min_width = 0;
  ImVec2 exact_size{0, 0};  // > 0 in a coordinate: exactly that size
  ImVec2 padding{-1, -1};   // inner margins; negative: the theme's button padding
  FontFace face = FontFace::Proportional;
  bool pointing_hand = false;  // the mouse cursor while hovered
  bool text_shown = true;      // false: a picture button whose label only names it
};

// A small picture drawn before the text (or alone when the text is empty).
struct Picture {
  std::string_view uri;
  ImVec2 size;
  char32_t glyph = 0;  // the atlas glyph drawn when the picture is not loaded (emoji)
};

// Draws the picture scaled to the rectangle.
void draw_picture(ImDrawList* painter, const Picture& picture, const ImRect& rect);

struct Response {
  ImGuiID id = 0;
  ImVec2 min{0, 0}, max{0, 0};  // the item's rectangle
  bool clicked = false;
  bool hovered = false;
  bool held = false;
  explicit operator bool() const { return clicked; }
};

enum class Preset { Accent, Ghost, Secondary, OutlineAccent, SmallBordered };

// The preset table: text size and colour, fill, border, radius and minimum height.
const ButtonStyle& preset(Preset which);

// The light accent pill of the overflow buttons ("…  {}") of the recipient cards: 12.5 points
// in the accent colour on #EAF1FC, 1-point accent border, fully rounded, at least 32 high.
ButtonStyle overflow_pill_style();
// The grey pill of the status bars' pause and delayed-start buttons: 12.5 points #5B6675 on
// #F1F4F9, no border, radius 9, at least 34 high.
ButtonStyle bar_pill_style();

// A button at the cursor. The label follows the toolkit's rule: text after "##" is not
// shown but makes the id.
Response button(std::string_view label, const ButtonStyle& style, const Picture* picture = nullptr);
ImVec2 button_size(std::string_view label, const ButtonStyle& style, const Picture* picture = nullptr);

Response accent_button(std::string_view label);
Response ghost_button(std::string_view label);
Response secondary_button(std::string_view label);
Response outline_accent_button(std::string_view label);
Response small_bordered_button(std::string_view label);

struct SegmentItem {
  std::string_view text;
  bool enabled = true;
};

// A segmented control; returns the index of the item clicked in this frame. An index out
// of range or on a disabled item shows no item selected.
std::optional<size_t> segment(std::span<const SegmentItem> items, size_t selected);

// A caption: the text in upper case, letter-spaced with thin spaces, 11 points #8A94A6.
void micro_label(std::string_view text);

// The last component of a path, or the whole text (see rules::short_path_label).
std::string short_path_label(std::string_view path);

// The fill of the big start buttons: blue (t = 0 to 1 with hovering) with a warm halo
// rising from the lower left corner, all within the rounded rectangle.
void paint_fire_blue(ImDrawList* painter, const ImRect& rect, kit::CornerRadii radii, float t);

}  // namespace ostrel::gui::ui::widgets
