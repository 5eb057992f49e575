#include "ui/kit/popover.h"

#include <imgui_internal.h>

#include <algorithm>

namespace ostrel::gui::ui::kit {
namespace {

void close(ImGuiID id) {
  ImGuiContext& g = *GImGui;
  for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
    if (g.OpenPopupStack[level].PopupId == id) {
      ImGui::ClosePopupToLevel(level, true);
      return;
    }
  }
}

// Below the anchor; above it when the popover (at its size of the frame before) would leave
// the window at the bottom, and moved left when it would leave it at the right.
ImVec2 placement(ImGuiID id, const ImRect& anchor) {
  ImVec2 pos(anchor.Min.x, anchor.Max.y);
  char name[20];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", id);
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  if (!window) return pos;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 size = window->Size;
  const float bottom = viewport->WorkPos.y + viewport->WorkSize.y;
  const float right = viewport->WorkPos.x + viewport->WorkSize.x;
  if (pos.y + size.y > bottom) pos.y = std::max(viewport->WorkPos.y, anchor.Min.y - size.y);
  if (pos.x + size.x > right) pos.x = std::max(viewport->WorkPos.x, right - size.x);
  return pos;
}

}  // namespace

bool popover_open(ImGuiID id) { return ImGui::IsPopupOpen(id, ImGuiPopupFlags_None); }

bool begin_popover(ImGuiID id, const ImRect& anchor, bool toggle, float content_width) {
  // A click on the button while the popover has the focus never reaches the button: the
  // toolkit closes the popover on that press. The toggle below covers the other case.
  if (toggle) {
    if (popover_open(id))
      close(id);
    else
      ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);
  }
  if (!popover_open(id)) return false;
  ImGui::SetNextWindowPos(placement(id, anchor));
  if (content_width > 0) ImGui::SetNextWindowContentSize(ImVec2(content_width, 0.0f));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  if (!ImGui::BeginPopupEx(id, flags)) return false;
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
  return true;
}

void end_popover() { ImGui::EndPopup(); }

void close_popover() { ImGui::CloseCurrentPopup(); }

}  // namespace ostrel::gui::ui::kit
