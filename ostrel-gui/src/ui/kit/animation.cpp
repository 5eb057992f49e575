#include "ui/kit/animation.h"

#include <imgui_internal.h>

#include <algorithm>

namespace ostrel::gui::ui::kit {
namespace {

struct Running {
  ImGuiContext* context = nullptr;
  int frame = -1;
};

Running g_running;

// A second key next to the value's, for "seen before".
ImGuiID seen_key(ImGuiID id) { return ImHashStr("##anim_seen", 0, id); }

}  // namespace

float animate_bool(ImGuiID id, bool on, float seconds) {
  const float target = on ? 1.0f : 0.0f;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  if (!storage->GetBool(seen_key(id), false)) {
    storage->SetBool(seen_key(id), true);
    storage->SetFloat(id, target);
    return target;
  }
  float value = storage->GetFloat(id, target);
  if (value == target) return target;
  const float step = seconds > 0 ? ImGui::GetIO().DeltaTime / seconds : 1.0f;
  value = on ? std::min(1.0f, value + step) : std::max(0.0f, value - step);
  storage->SetFloat(id, value);
  if (value != target) request_frame();
  return value;
}

void request_frame() { g_running = {ImGui::GetCurrentContext(), ImGui::GetFrameCount()}; }

bool animation_running() {
  return g_running.context == ImGui::GetCurrentContext() && g_running.frame == ImGui::GetFrameCount();
}

}  // namespace ostrel::gui::ui::kit
