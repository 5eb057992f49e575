#include "ui/kit/animation.h"

#include <imgui_internal.h>

#include <algorithm>
#include <unordered_map>

namespace ostrel::gui::ui::kit {
namespace {

// The frame in which each context was last marked unsettled; an entry goes with its
// context (a later context may get the same address).
std::unordered_map<ImGuiContext*, int>& unsettled_frames() {
  static std::unordered_map<ImGuiContext*, int> frames;
  return frames;
}

void forget_context(ImGuiContext* context, ImGuiContextHook*) { unsettled_frames().erase(context); }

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

void request_frame() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  auto& frames = unsettled_frames();
  const auto [it, fresh] = frames.try_emplace(context, 0);
  if (fresh) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    ImGui::AddContextHook(context, &hook);
  }
  it->second = ImGui::GetFrameCount();
}

bool animation_running() {
  const auto& frames = unsettled_frames();
  const auto it = frames.find(ImGui::GetCurrentContext());
  return it != frames.end() && it->second == ImGui::GetFrameCount();
}

}  // namespace ostrel::gui::ui::kit
