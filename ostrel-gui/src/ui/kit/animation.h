// The hover animation of the screens: a value per id that moves from 0 to 1 (or back)
// over a short time when its boolean changes.
//
// The values live in the current window's state storage. While any value is still
// moving, animation_running() is true for the rest of the frame: the per-frame code reads
// it after drawing and asks the window for the next frame right away, so the movement
// completes even when no input arrives.
#pragma once

#include <imgui.h>

namespace ostrel::gui::ui::kit {

inline constexpr float kAnimationSeconds = 0.12f;

// 0..1 following `on`; starts at its target the first time an id is seen.
float animate_bool(ImGuiID id, bool on, float seconds = kAnimationSeconds);

// True when, in the current frame, a value moved without reaching its target or a
// measured layout changed (request_frame): the frame after it will look different.
bool animation_running();

// Marks the current frame as unsettled (animation_running() becomes true).
void request_frame();

}  // namespace ostrel::gui::ui::kit
