/*
 * Provides the widget kit's buttons, segmented control, caption labels and a painted blue
 * background. button() lays itself out and hit-tests with ImGui's internal item calls (ItemSize,
 * ItemAdd, ButtonBehavior), then paints its fill, border, optional picture and text straight onto
 * the window's draw list. button_size() gives the same size beforehand so callers can plan rows.
 * The presets are constant ButtonStyles returned by reference from preset(). segment() draws every
 * item on one shared track and returns the index clicked in this frame. paint_fire_blue() fills a
 * rectangle and paints concentric halo circles into it.
 */
#include "ui/kit/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/assets/images.h"
#include "ui/kit/item_info.h"
#include "ui/kit/palette.h"
#include "ui/kit/text.h"
#include "ui/kit/theme.h"
#include "ui/rules/micro_label_text.h"
#include "ui/rules/short_path_label.h"

namespace ostrel::gui::ui::widgets {
namespace {

// Added only when both a picture and text are shown.
constexpr float kPictureGap = 4.0f;

constexpr ButtonStyle kAccentPreset{
    .text_size = 13, .text = palette::kCard, .fill = palette::kAccent, .rounding = 10, .min_height = 34};
constexpr ButtonStyle kGhostPreset{.text_size = 13, .text = palette::kBody, .rounding = 9, .min_height = 32};
constexpr ButtonStyle kSecondaryPreset{.text_size = 13,
                                       .text = palette::kBody,
                                       .fill = palette::kCard,
                                       .border_width = 1,
                                       .border = palette::kBorder,
                                       .rounding = 10,
                                       .min_height = 34};
constexpr ButtonStyle kOutlineAccentPreset{.text_size = 13,
                                           .text = palette::kAccent,
                                           .fill = palette::kCard,
                                           .border_width = 1,
                                           .border = palette::kAccent,
                                           .rounding = 9,
                                           .min_height = 32};
constexpr ButtonStyle kSmallBorderedPreset{.text_size = 12,
                                           .text = palette::kBody,
                                           .fill = palette::kCard,
                                           .border_width = 1,
                                           .border = palette::kBorder,
                                           .rounding = 8,
                                           .min_height = 28};

ImVec2 padding_of(const ButtonStyle& style) {
  // Each axis falls back on its own: {-1, 4} becomes {12, 4} with the theme's button_padding_x of
  // 12.
  if (style.padding.x >= 0 && style.padding.y >= 0) return style.padding;
  const theme::Values& v = theme::values();
  return ImVec2(style.padding.x >= 0 ? style.padding.x : v.button_padding_x,
                style.padding.y >= 0 ? style.padding.y : v.button_padding_y);
}

// When text_shown is false the content is the picture alone.
std::string_view shown_text(std::string_view label, const ButtonStyle& style) {
  if (!style.text_shown) return {};
  // The id part is what follows the last "##" (or "###"), so a shown text may hold "#" too.
  size_t hidden = label.rfind("##");
  if (hidden == std::string_view::npos) return label;
  // For "a###b", rfind finds the "##" at index 2; the '#' before it moves the cut to 1, giving
  // "a". For "x#y##id" the cut stays at 3, giving "x#y".
  if (hidden > 0 && label[hidden - 1] == '#') --hidden;
  return label.substr(0, hidden);
}

// Picture and text sit side by side: widths add up with kPictureGap between them, and the height
// is the taller of the two.
ImVec2 content_size(std::string_view text, const ButtonStyle& style, const Picture* picture) {
  ImVec2 size(0, 0);
  if (!text.empty()) size = kit::text_size(text, {style.text_size, style.text, style.face});
  if (picture != nullptr) {
    size.x += picture->size.x + (text.empty() ? 0.0f : kPictureGap);
    size.y = std::max(size.y, picture->size.y);
  }
  return size;
}

ImU32 feedback_fill(ImU32 fill, bool hovered, bool held) {
  if (!hovered) return fill;
  // A transparent fill has no colour to shade, so it uses the fixed hovered and pressed fills.
  if ((fill & IM_COL32_A_MASK) == 0) return held ? palette::kPressedFill : palette::kHoveredFill;
  const auto alpha = static_cast<uint8_t>((fill >> IM_COL32_A_SHIFT) & 0xFF);
  // An opaque or translucent fill is mixed toward the press shade at the fill's own alpha, 6% when
  // hovered and 12% when held.
  return kit::mix_colours(fill, palette::with_alpha(palette::kPressShade, alpha), held ? 0.12f : 0.06f);
}

}  // namespace

void draw_picture(ImDrawList* painter, const Picture& picture, const ImRect& rect) {
  // The loaded image wins; the glyph is used only while no texture is available for the uri.
  if (const auto texture = image(picture.uri)) {
    painter->AddImage(texture->id, rect.Min, rect.Max);
    return;
  }
  // A glyph of 0 means there is no fallback, and nothing is drawn.
  if (picture.glyph == 0) return;
  // Without the loaded picture: the colour glyph of the largest baked font.
  ImFont* f = font(FontFace::Proportional, 40);
  if (f == nullptr) return;
  const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(picture.glyph));
  if (g == nullptr || f->ContainerAtlas == nullptr) return;
  // The glyph's UV rectangle in the font atlas is stretched over rect.
  painter->AddImage(f->ContainerAtlas->TexID, rect.Min, rect.Max, ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1));
}

const ButtonStyle& preset(Preset which) {
  switch (which) {
    case Preset::Accent:
      return kAccentPreset;
    case Preset::Ghost:
      return kGhostPreset;
    case Preset::Secondary:
      return kSecondaryPreset;
    case Preset::OutlineAccent:
      return kOutlineAccentPreset;
    // SmallBordered breaks out of the switch, so it and any value not listed get the small
    // bordered preset.
    case Preset::SmallBordered:
      break;
  }
  return kSmallBorderedPreset;
}

ImVec2 button_size(std::string_view label, const ButtonStyle& style, const Picture* picture) {
  const ImVec2 pad = padding_of(style);
  const ImVec2 content = content_size(shown_text(label, style), style, picture);
  // For example, content 41.3 wide with a padding of 12 gives 65.3, which is rounded up to 66
  // unless min_width or exact_size is larger.
  ImVec2 size(std::max(style.min_width, content.x + pad.x * 2), std::max(style.min_height, content.y + pad.y * 2));
  if (style.exact_size.x > 0) size.x = style.exact_size.x;
  if (style.exact_size.y > 0) size.y = style.exact_size.y;
  return ImVec2(std::ceil(size.x), std::ceil(size.y));
}

ButtonStyle overflow_pill_style() {
  return {.text_size = 12.5f,
          .text = palette::kAccent,
          .fill = palette::kSelected,
          .border_width = 1,
          .border = palette::kAccentBorder,
          .rounding = 999,
          .min_height = 32};
}

ButtonStyle bar_pill_style() {
  return {.text_size = 12.5f,
          .text = palette::kBody,
          .fill = palette::kControlPill,
          .rounding = 9,
          .min_height = 34,
          .pointing_hand = true};
}

Response button(std::string_view label, const ButtonStyle& style, const Picture* picture) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return {};
  // The id hashes the whole label, including any "##" suffix, so buttons can show the same text
  // and still have different ids.
  const ImGuiID id = window->GetID(label.data(), label.data() + label.size());
  const ImVec2 size = button_size(label, style, picture);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, pos + size);
  // The vertical padding is passed as the text baseline offset, so text on the same line lines up
  // with the button's text.
  ImGui::ItemSize(size, padding_of(style).y);
  Response r{id, bb.Min, bb.Max};
  // A clipped button returns its id and rectangle, but it is not clicked, hovered or held, and
  // nothing is painted.
  if (!ImGui::ItemAdd(bb, id)) return r;
  r.clicked = ImGui::ButtonBehavior(bb, id, &r.hovered, &r.held);

  ImDrawList* painter = window->DrawList;
  kit::fill_rounded_rect(painter, bb, style.rounding, feedback_fill(style.fill, r.hovered, r.held));
  kit::stroke_rounded_rect(painter, bb, style.rounding, style.border, style.border_width);

  const std::string_view text = shown_text(label, style);
  const kit::TextStyle text_style{style.text_size, style.text, style.face};
  const ImVec2 content = content_size(text, style, picture);
  // The content block is centred horizontally and floored to a whole pixel; the picture comes
  // first and the text follows it.
  ImVec2 at(std::floor(bb.Min.x + (size.x - content.x) * 0.5f), bb.Min.y);
  if (picture != nullptr) {
    const float y = std::floor(bb.Min.y + (size.y - picture->size.y) * 0.5f);
    draw_picture(painter, *picture, ImRect(ImVec2(at.x, y), ImVec2(at.x + picture->size.x, y + picture->size.y)));
    at.x += picture->size.x + kPictureGap;
  }
  if (!text.empty()) {
    ImFont* f = kit::font_of(text_style);
    const float y = std::floor(bb.Min.y + (size.y - f->FontSize) * 0.5f);
    // Clipping to the button keeps text wider than an exact size inside it.
    painter->PushClipRect(bb.Min, bb.Max, true);
    painter->AddText(f, f->FontSize, ImVec2(at.x, y), style.text, text.data(), text.data() + text.size());
    painter->PopClipRect();
  }
  if (r.hovered && style.pointing_hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  kit::item_info(label);
  return r;
}

Response accent_button(std::string_view label) { return button(label, preset(Preset::Accent)); }
Response ghost_button(std::string_view label) { return button(label, preset(Preset::Ghost)); }
Response secondary_button(std::string_view label) { return button(label, preset(Preset::Secondary)); }
Response outline_accent_button(std::string_view label) { return button(label, preset(Preset::OutlineAccent)); }
Response small_bordered_button(std::string_view label) { return button(label, preset(Preset::SmallBordered)); }

// Returns the index clicked in this frame, or nothing. selected only controls which item is drawn
// raised.
std::optional<size_t> segment(std::span<const SegmentItem> items, size_t selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  constexpr float kMargin = 3, kExtraWidth = 28, kItemHeight = 26, kTrackRadius = 9, kItemRadius = 7;
  const kit::TextStyle text_style{12.5f, palette::kBody};
  ImFont* f = kit::font_of(text_style);

  std::vector<float> widths;
  widths.reserve(items.size());
  float total = kMargin * 2;
  for (const SegmentItem& item : items) {
    // Each item is its rounded-up text width plus 28; the track adds 3 on each side.
    widths.push_back(std::ceil(kit::text_size(item.text, text_style).x) + kExtraWidth);
    total += widths.back();
  }
  const ImVec2 pos = window->DC.CursorPos;
  // Track height: 26 + 3 + 3 = 32.
  const ImRect track(pos, ImVec2(pos.x + total, pos.y + kItemHeight + kMargin * 2));
  ImGui::ItemSize(track.GetSize(), kMargin);
  ImDrawList* painter = window->DrawList;
  kit::fill_rounded_rect(painter, track, kTrackRadius, palette::kControlPill);

  std::optional<size_t> clicked;
  float x = pos.x + kMargin;
  for (size_t i = 0; i < items.size(); ++i) {
    const SegmentItem& item = items[i];
    const ImRect r(ImVec2(x, pos.y + kMargin), ImVec2(x + widths[i], pos.y + kMargin + kItemHeight));
    // x advances before a clipped item is skipped, so the items after it keep their positions.
    x += widths[i];
    const ImGuiID id = window->GetID(item.text.data(), item.text.data() + item.text.size());
    if (!ImGui::ItemAdd(r, id, nullptr, item.enabled ? ImGuiItemFlags_None : ImGuiItemFlags_Disabled)) continue;
    bool hovered = false, held = false;
    // Disabled items get no button behaviour, so they are never hovered, held or clicked.
    if (item.enabled && ImGui::ButtonBehavior(r, id, &hovered, &held)) clicked = i;
    // A disabled item is never drawn as selected, even when its index equals selected.
    const bool is_selected = item.enabled && i == selected;
    ImU32 text_colour = item.enabled ? palette::kBody : palette::kDisabledText;
    if (is_selected) {
      kit::soft_shadow(painter, r, kItemRadius, ImVec2(0, 1), 3, palette::with_alpha(palette::kShadow, 30));
      kit::fill_rounded_rect(painter, r, kItemRadius, palette::kCard);
      text_colour = palette::kDark;
    } else if (item.enabled && hovered) {
      kit::fill_rounded_rect(painter, r, kItemRadius, palette::kSegmentHover);
    }
    const ImVec2 ts = kit::text_size(item.text, text_style);
    painter->AddText(f, f->FontSize,
                     ImVec2(std::floor(r.Min.x + (r.GetWidth() - ts.x) * 0.5f),
                            std::floor(r.Min.y + (r.GetHeight() - f->FontSize) * 0.5f)),
                     text_colour, item.text.data(), item.text.data() + item.text.size());
    if (item.enabled && hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    kit::item_info(item.text, is_selected ? kit::Checkable::Checked : kit::Checkable::Unchecked);
  }
  // The track is registered last, as one item with no id, so the last item after this call is the
  // whole control.
  ImGui::ItemAdd(track, 0);
  return clicked;
}

// Caption text goes through rules::micro_label_text and is drawn at 11 points in the caption
// colour.
void micro_label(std::string_view text) { kit::label(rules::micro_label_text(text), {11.0f, palette::kCaptions}); }

std::string short_path_label(std::string_view path) { return rules::short_path_label(path); }

void paint_fire_blue(ImDrawList* painter, const ImRect& rect, kit::CornerRadii radii, float t) {
  // t blends the base fill between kStartBlue and kStartBlueLight.
  kit::fill_rounded_rect(painter, rect, radii, kit::mix_colours(palette::kStartBlue, palette::kStartBlueLight, t));
  const float h = rect.GetHeight();
  // The halo's centre sits near the bottom-left corner: 8% of the height in from the left edge and
  // 4% of the height above the bottom. Most of each circle therefore lies outside the rectangle.
  const ImVec2 centre(rect.Min.x + 0.08f * h, rect.Max.y - 0.04f * h);
  struct Ring {
    float radius;
    ImU32 colour;
  };
  // The radii are fractions of the height, from outer to inner. The largest is drawn first, so
  // each smaller ring lies on top.
  const Ring rings[] = {{0.5f, palette::kHaloOuter},
                        {0.33f, palette::kHaloMiddle},
                        {0.2f, palette::kHaloInner},
                        {0.1f, palette::kHaloCore}};
  // Each circle is drawn as a 48-point polygon.
  constexpr int kSegments = 48;
  ImVector<ImVec2> circle;
  for (const Ring& ring : rings) {
    // resize(0) keeps the buffer, so each ring reuses the same storage.
    circle.resize(0);
    const float radius = ring.radius * h;
    for (int i = 0; i < kSegments; ++i) {
      const float a = IM_PI * 2.0f * static_cast<float>(i) / kSegments;
      circle.push_back(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
    }
    // Each polygon goes to kit::fill_convex_clipped together with rect and its corner radii.
    kit::fill_convex_clipped(painter, circle, rect, radii, ring.colour);
  }
}

}  // namespace ostrel::gui::ui::widgets
