// Plain stand-ins for the widget kit's ghost button, segmented control, start-button fill and
// hover animation, used until the kit's own arrive.
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace ostrel::gui::ui::stand_in {

bool ghost_button(const char* label);
// Items are (text, enabled); the index clicked in this frame.
std::optional<size_t> segment(const char* id, std::span<const std::pair<std::string_view, bool>> items,
                              std::optional<size_t> selected);
ImVec2 segment_size(std::span<const std::pair<std::string_view, bool>> items);
void paint_fire_blue(ImDrawList* painter, ImVec2 min, ImVec2 max, float radius, float t);
// Moves a 0..1 amount kept under the id towards the target.
float animate_bool(ImGuiID id, bool target);
// A soft shadow: layers of the colour growing outwards.
void soft_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, float radius, float blur, ImU32 colour);

}  // namespace ostrel::gui::ui::stand_in
