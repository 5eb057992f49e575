// One anchored popover: a popup that opens below its button, closes on a second click on
// the button, on a click outside both, and on Escape. Its open state is the toolkit's
// (by id), nothing else is kept.
//
//   const widgets::Response button = widgets::button("Отложить", style);
//   if (kit::begin_popover(ImGui::GetID("schedule_popup"), button.min, button.max, button.clicked)) {
//     ... content; kit::close_popover() closes it after this frame ...
//     kit::end_popover();
//   }
#pragma once

#include <imgui.h>

namespace ostrel::gui::ui::kit {

// Toggles the popover when `toggle` is set (the button's click), then, while it is open,
// begins it with its top left corner at the anchor's (min to max) bottom left corner (moved up or left
// when it would leave the window) and returns true;
// end_popover() must follow. A positive content width fixes the width inside the frame.
bool begin_popover(ImGuiID id, ImVec2 anchor_min, ImVec2 anchor_max, bool toggle, float content_width = 0.0f);
void end_popover();

// Inside the popover: closes it (its content stays drawn in this frame).
void close_popover();

bool popover_open(ImGuiID id);

}  // namespace ostrel::gui::ui::kit
