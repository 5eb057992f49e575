// Painting the toolkit lacks: rounded rectangles with a radius per corner, soft shadows,
// the border and focus ring of text fields, and convex shapes clipped to a rounded
// rectangle.
#pragma once

#include <imgui.h>

struct ImRect;

namespace ostrel::gui::ui::kit {

// Corner radii in points; each is limited to half the rectangle's shorter side when
// painted, so 999 gives a pill.
struct CornerRadii {
  float top_left = 0, top_right = 0, bottom_left = 0, bottom_right = 0;

  constexpr CornerRadii() = default;
  constexpr CornerRadii(float all) : top_left(all), top_right(all), bottom_left(all), bottom_right(all) {}
  constexpr CornerRadii(float tl, float tr, float bl, float br)
      : top_left(tl), top_right(tr), bottom_left(bl), bottom_right(br) {}
  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// Appends the outline of the rounded rectangle to the painter's path (clockwise from the
// top left corner).
void path_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii);

void fill_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImU32 colour);

// A border of the given width drawn inside the rectangle's edge.
void stroke_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImU32 colour, float width);

// A blurred rounded rectangle: `rect` moved by `offset`, its edge faded over `blur`
// points (half inside, half outside), in `colour` at its own alpha where fully covered.
void soft_shadow(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImVec2 offset, float blur, ImU32 colour);

// A filled convex polygon restricted to the rounded rectangle.
void fill_convex_clipped(ImDrawList* painter, const ImVector<ImVec2>& polygon, const ImRect& clip, CornerRadii radii,
                         ImU32 colour);

// Border of a text field: `idle` while the field is not being edited, `focus` (the ring)
// while it is. Call right after the field, with the field's frame drawn without border.
struct FieldBorder {
  float idle_width = 1.0f;
  ImU32 idle_colour = 0;
  float focus_width = 1.5f;
  ImU32 focus_colour = 0;
  float rounding = 0;
};
void field_border(const FieldBorder& border);

// Linear interpolation of two colours channel by channel, in gamma (sRGB) space.
ImU32 mix_colours(ImU32 from, ImU32 to, float t);

}  // namespace ostrel::gui::ui::kit
