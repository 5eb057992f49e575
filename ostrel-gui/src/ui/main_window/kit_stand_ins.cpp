/*
 * Simple drawing helpers on the window's draw list: a ghost button, a segmented control with its
 * sizing, a layered soft shadow, a blue fill with warm circles, and a per-id 0..1 animation value.
 * segment sizes its background with segment_size and draws its selected item over soft_shadow.
 * Both segment functions use the same per-item width (text width plus 28), so the pill and the
 * items line up. animate_bool keeps its value in ImGui's state storage under the caller's id, so
 * it must be called every frame with the same id to keep moving.
 */
#include "ui/main_window/kit_stand_ins.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/styled_button.h"

namespace ostrel::gui::ui::stand_in {

using palette::hex;

bool ghost_button(const char* label) {
  // A fill of 0 has zero alpha, so only the text shows.
  return styled_button(label, {.text_size = 13, .text = palette::kBody, .fill = 0, .radius = 9, .min_height = 32});
}

// The 6 covers 3 points of padding on each side. For example, texts 40 and 50 wide give 6 + 68 +
// 78 = 152 wide, always 32 high.
ImVec2 segment_size(std::span<const std::pair<std::string_view, bool>> items) {
  float width = 6;
  for (const auto& [text, enabled] : items) width += panels::text_size(text, FontFace::Proportional, 12.5f).x + 28;
  return ImVec2(width, 32);
}

std::optional<size_t> segment(const char* id, std::span<const std::pair<std::string_view, bool>> items,
                              std::optional<size_t> selected) {
  // The ID scope lets two controls with the same item labels coexist in one window.
  ImGui::PushID(id);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size = segment_size(items);
  painter->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), palette::kControlPill, 9);
  std::optional<size_t> clicked;
  // The first item starts 3 points in from the pill's left. Each item spans from 3 to 29 points
  // down, 26 points high inside the 32-point pill.
  float x = origin.x + 3;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [text, enabled] = items[i];
    const float w = panels::text_size(text, FontFace::Proportional, 12.5f).x + 28;
    const ImRect rect(ImVec2(x, origin.y + 3), ImVec2(x + w, origin.y + 29));
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::BeginDisabled(!enabled);
    const std::string label(text);
    // The && enabled keeps a disabled item from ever being reported as clicked.
    if (ImGui::InvisibleButton(label.c_str(), rect.GetSize()) && enabled) clicked = i;
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImGui::EndDisabled();
    // An empty selected compares unequal to every index, so no item is highlighted.
    const bool is_selected = enabled && selected == i;
    if (is_selected) {
      soft_shadow(painter, ImVec2(rect.Min.x, rect.Min.y + 1), ImVec2(rect.Max.x, rect.Max.y + 1), 7, 3,
                  IM_COL32(0, 0, 0, 30));
      painter->AddRectFilled(rect.Min, rect.Max, palette::kCard, 7);
    } else if (hovered) {
      painter->AddRectFilled(rect.Min, rect.Max, hex(0xFFFFFF, 120), 7);
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The selected item gets the dark colour, other enabled items the body colour, and disabled
    // items the disabled text colour.
    const ImU32 colour = is_selected ? palette::kDark : enabled ? palette::kBody : palette::kDisabledText;
    panels::text_in(painter, rect, text, FontFace::Proportional, 12.5f, colour);
    x += w;
  }
  // Without the reset and Dummy, the layout would advance only past the last item's button. This
  // way the whole control advances it exactly once.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(size);
  ImGui::PopID();
  return clicked;
}

void soft_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, float radius, float blur, ImU32 colour) {
  const int layers = std::max(1, static_cast<int>(blur / 2));
  const float alpha = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) / static_cast<float>(layers + 1);
  for (int i = layers; i >= 0; --i) {
    const float grow = blur * static_cast<float>(i) / static_cast<float>(layers) * 0.5f;
    const ImU32 layer = (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
    painter->AddRectFilled(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow), layer, radius + grow);
  }
}

// t blends the fill linearly between the two blues, with 0 giving the first. Four circles,
// shrinking and more opaque, are centred near the bottom-left corner and clipped to the rectangle.
// For h = 40 the radii are 20, 13.2, 8 and 4.
void paint_fire_blue(ImDrawList* painter, ImVec2 min, ImVec2 max, float radius, float t) {
  const ImVec4 from = ImGui::ColorConvertU32ToFloat4(hex(0x2555D6));
  const ImVec4 to = ImGui::ColorConvertU32ToFloat4(hex(0x366EEC));
  const ImVec4 mixed(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t, 1);
  painter->AddRectFilled(min, max, ImGui::ColorConvertFloat4ToU32(mixed), radius);
  const float h = max.y - min.y;
  const ImVec2 centre(min.x + 0.08f * h, max.y - 0.04f * h);
  painter->PushClipRect(min, max, true);
  painter->AddCircleFilled(centre, 0.5f * h, hex(0xF26614, 55), 48);
  painter->AddCircleFilled(centre, 0.33f * h, hex(0xFB8E24, 78), 40);
  painter->AddCircleFilled(centre, 0.2f * h, hex(0xFFB846, 95), 32);
  painter->AddCircleFilled(centre, 0.1f * h, hex(0xFFDE94, 125), 24);
  painter->PopClipRect();
}

// An id not yet stored starts at 0. The step makes a full 0-to-1 move take 0.1 seconds; at 60
// frames per second that is a step of about 0.167, or 6 frames.
float animate_bool(ImGuiID id, bool target) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  float value = storage->GetFloat(id, 0.0f);
  const float step = ImGui::GetIO().DeltaTime / 0.1f;
  value = target ? std::min(1.0f, value + step) : std::max(0.0f, value - step);
  storage->SetFloat(id, value);
  return value;
}

}  // namespace ostrel::gui::ui::stand_in
