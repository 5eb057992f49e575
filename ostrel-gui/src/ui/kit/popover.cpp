#include "ui/kit/popover.h"

#include <imgui_internal.h>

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

// Below the anchor; above it when it does not fit below (so it never covers its button, whose
// second click closes it); moved left as far as needed to stay inside the viewport (the size
// is the one the popover had in its previous frame; a popover is hidden in its first).
ImVec2 placement(ImGuiID id, const ImRect& anchor) {
  ImVec2 pos(anchor.Min.x, anchor.Max.y);
  char name[32];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", id);
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  if (window == nullptr) return pos;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 max = viewport->Pos + viewport->Size;
  pos.x = ImMax(viewport->Pos.x, ImMin(pos.x, max.x - window->Size.x));
  if (pos.y + window->Size.y > max.y) pos.y = anchor.Min.y - window->Size.y;
  pos.y = ImMax(viewport->Pos.y, ImMin(pos.y, max.y - window->Size.y));
  return pos;
}

// The window padding of the theme, before any scope pushed its own: a popover opened inside
// a card that zeroes the padding keeps the toolkit's standard popup frame.
ImVec2 theme_window_padding() {
  const ImGuiContext& g = *GImGui;
  for (const ImGuiStyleMod& mod : g.StyleVarStack)
    if (mod.VarIdx == ImGuiStyleVar_WindowPadding) return ImVec2(mod.BackupFloat[0], mod.BackupFloat[1]);
  return g.Style.WindowPadding;
}

}  // namespace

bool popover_open(ImGuiID id) { return ImGui::IsPopupOpen(id, ImGuiPopupFlags_None); }

bool begin_popover(ImGuiID id, ImVec2 anchor_min, ImVec2 anchor_max, bool toggle, float content_width) {
  const ImRect anchor(anchor_min, anchor_max);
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
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, theme_window_padding());
  const bool shown = ImGui::BeginPopupEx(id, flags);
  ImGui::PopStyleVar();
  if (!shown) return false;
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
  return true;
}

void end_popover() { ImGui::EndPopup(); }

void close_popover() { ImGui::CloseCurrentPopup(); }

}  // namespace ostrel::gui::ui::kit
