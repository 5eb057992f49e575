/*
 * Builds rounded-rectangle paths with a radius per corner on an ImDrawList and uses them to fill,
 * stroke, shadow and clip. Each path is four arcs or corner points appended in order. The
 * painter's path is therefore expected to be empty before a call and is consumed by the fill or
 * stroke that follows. Shadows stack translucent layers of shrinking rectangles, and clipping runs
 * a polygon through each edge of the rounded outline in turn.
 */
#include "ui/kit/paint.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace ostrel::gui::ui::kit {
namespace {

// Half the shorter side is the largest radius two adjacent corners can share; a 40x10 rectangle
// limits every radius to 5.
CornerRadii clamped(const ImRect& rect, CornerRadii r) {
  const float limit = std::max(0.0f, std::min(rect.GetWidth(), rect.GetHeight()) * 0.5f);
  const auto c = [limit](float v) { return std::clamp(v, 0.0f, limit); };
  return {c(r.top_left), c(r.top_right), c(r.bottom_left), c(r.bottom_right)};
}

void corner(ImDrawList* painter, ImVec2 centre, float radius, float from, float to) {
  // A zero radius adds the sharp corner point itself, so the outline still passes through that
  // corner.
  if (radius <= 0.0f) {
    painter->PathLineTo(centre);
    return;
  }
  painter->PathArcTo(centre, radius, from, to);
}

// Sutherland-Hodgman: keeps the part of `poly` on the left of the edge a -> b.
void clip_by_edge(ImVector<ImVec2>& poly, ImVec2 a, ImVec2 b) {
  ImVector<ImVec2> out;
  // Signed area of a, b and p; its sign tells which side of the line through a and b the point
  // lies on, and it is 0 on the line.
  const auto side = [&](ImVec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  for (int i = 0; i < poly.Size; ++i) {
    const ImVec2 p = poly[i];
    const ImVec2 q = poly[(i + 1) % poly.Size];
    const float sp = side(p), sq = side(q);
    // Points lying on the edge count as kept.
    if (sp >= 0) out.push_back(p);
    if ((sp >= 0) != (sq >= 0)) {
      // Where the segment crosses the line, found by interpolating the signed values: sp 2 and sq
      // -6 give t 0.25.
      const float t = sp / (sp - sq);
      out.push_back(ImVec2(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t));
    }
  }
  poly.swap(out);
}

}  // namespace

void path_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii) {
  const CornerRadii r = clamped(rect, radii);
  const ImVec2 a = rect.Min, b = rect.Max;
  // Angles are in radians with y pointing down: PI to 1.5 PI is the top left quarter, and the four
  // corners follow clockwise on screen.
  corner(painter, ImVec2(a.x + r.top_left, a.y + r.top_left), r.top_left, IM_PI, IM_PI * 1.5f);
  corner(painter, ImVec2(b.x - r.top_right, a.y + r.top_right), r.top_right, IM_PI * 1.5f, IM_PI * 2.0f);
  corner(painter, ImVec2(b.x - r.bottom_right, b.y - r.bottom_right), r.bottom_right, 0.0f, IM_PI * 0.5f);
  corner(painter, ImVec2(a.x + r.bottom_left, b.y - r.bottom_left), r.bottom_left, IM_PI * 0.5f, IM_PI);
}

void fill_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImU32 colour) {
  // Nothing is drawn for a fully transparent colour or an empty rectangle, and the path is then
  // not built.
  if ((colour & IM_COL32_A_MASK) == 0 || rect.GetWidth() <= 0 || rect.GetHeight() <= 0) return;
  path_rounded_rect(painter, rect, radii);
  painter->PathFillConvex(colour);
}

void stroke_rounded_rect(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImU32 colour, float width) {
  if ((colour & IM_COL32_A_MASK) == 0 || width <= 0.0f) return;
  ImRect inner = rect;
  // Stroking the centre line of an inset rectangle keeps the whole width inside. Width 2 insets by
  // 1, and the radii shrink by 1 so the curve stays parallel to the outer edge.
  inner.Expand(-width * 0.5f);
  const float d = width * 0.5f;
  path_rounded_rect(painter, inner,
                    {std::max(0.0f, radii.top_left - d), std::max(0.0f, radii.top_right - d),
                     std::max(0.0f, radii.bottom_left - d), std::max(0.0f, radii.bottom_right - d)});
  painter->PathStroke(colour, ImDrawFlags_Closed, width);
}

void soft_shadow(ImDrawList* painter, const ImRect& rect, CornerRadii radii, ImVec2 offset, float blur, ImU32 colour) {
  // The colour's alpha as a value from 0 to 1.
  const float alpha = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
  if (alpha <= 0.0f) return;
  ImRect moved(rect.Min + offset, rect.Max + offset);
  // A blur of half a point or less is drawn as one solid fill.
  if (blur <= 0.5f) {
    fill_rounded_rect(painter, moved, radii, colour);
    return;
  }
  // Layers from the outermost to the innermost: each adds the same share of coverage, so
  // the middle reaches the colour's alpha and the edge fades out.
  const int layers = std::clamp(static_cast<int>(std::ceil(blur)), 2, 10);
  // The per-layer alpha is chosen so the layers overlapping at the centre combine to the colour's
  // alpha. With alpha 0.5 and 2 layers each gets about 0.29, since 0.71 squared is 0.5.
  const float step_alpha = 1.0f - std::pow(1.0f - alpha, 1.0f / static_cast<float>(layers));
  const ImU32 rgb = colour & ~IM_COL32_A_MASK;
  const ImU32 layer_colour = rgb | (static_cast<ImU32>(std::lround(step_alpha * 255.0f)) << IM_COL32_A_SHIFT);
  for (int i = 0; i < layers; ++i) {
    // Growth runs from +blur/2 down to -blur/2, centred in each layer's slot: blur 4 with 4 layers
    // gives 1.5, 0.5, -0.5 and -1.5.
    const float grow = blur * 0.5f - blur * (static_cast<float>(i) + 0.5f) / static_cast<float>(layers);
    ImRect layer = moved;
    layer.Expand(grow);
    // The radii follow the growth so the layer corners stay concentric.
    const auto g = [grow](float r) { return std::max(0.0f, r + grow); };
    fill_rounded_rect(painter, layer,
                      {g(radii.top_left), g(radii.top_right), g(radii.bottom_left), g(radii.bottom_right)},
                      layer_colour);
  }
}

void fill_convex_clipped(ImDrawList* painter, const ImVector<ImVec2>& polygon, const ImRect& clip, CornerRadii radii,
                         ImU32 colour) {
  if (polygon.Size < 3) return;
  // Clears any pending path so only the clip outline is captured.
  painter->PathClear();
  path_rounded_rect(painter, clip, radii);
  ImVector<ImVec2> outline;
  // Takes the built outline out of the painter's path, leaving the draw list's path empty again.
  outline.swap(painter->_Path);
  painter->PathClear();
  ImVector<ImVec2> poly = polygon;
  // Clips by each outline edge in turn; for this clockwise outline the kept side is the inside.
  // Stops once fewer than 3 points remain.
  for (int i = 0; i < outline.Size && poly.Size >= 3; ++i)
    clip_by_edge(poly, outline[i], outline[(i + 1) % outline.Size]);
  // Clipping a convex polygon by a convex outline leaves a convex polygon, so the convex fill
  // applies.
  if (poly.Size >= 3) painter->AddConvexPolyFilled(poly.Data, poly.Size, colour);
}

void field_border(const FieldBorder& border) {
  const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The field is the active item while it is being edited, which selects the focus ring.
  const bool editing = ImGui::IsItemActive();
  stroke_rounded_rect(ImGui::GetWindowDrawList(), rect, border.rounding,
                      editing ? border.focus_colour : border.idle_colour,
                      editing ? border.focus_width : border.idle_width);
}

ImU32 mix_colours(ImU32 from, ImU32 to, float t) {
  // A t outside 0 to 1 is clamped, so the result stays between the two colours.
  t = std::clamp(t, 0.0f, 1.0f);
  ImU32 out = 0;
  for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT, IM_COL32_A_SHIFT}) {
    const float a = static_cast<float>((from >> shift) & 0xFF);
    const float b = static_cast<float>((to >> shift) & 0xFF);
    // Each channel is rounded to the nearest byte: 0 to 255 at t 0.5 gives 128.
    out |= static_cast<ImU32>(std::lround(a + (b - a) * t)) << shift;
  }
  return out;
}

}  // namespace ostrel::gui::ui::kit
