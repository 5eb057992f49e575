// Tells the item probe (when one is on) the label and status of an item the kit draws
// itself; costs a flag test otherwise.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

namespace ostrel::gui::ui::kit {

enum class Checkable { No, Unchecked, Checked };

inline void item_info(ImGuiID id, std::string_view label, ImGuiItemStatusFlags flags,
                      Checkable checkable = Checkable::No) {
#ifdef IMGUI_ENABLE_TEST_ENGINE
  ImGuiContext& g = *GImGui;
  if (!g.TestEngineHookItems) return;
  if (checkable != Checkable::No) flags |= ImGuiItemStatusFlags_Checkable;
  if (checkable == Checkable::Checked) flags |= ImGuiItemStatusFlags_Checked;
  ImGuiTestEngineHook_ItemInfo(&g, id, std::string(label).c_str(), flags);
#else
  (void)id, (void)label, (void)flags, (void)checkable;
#endif
}

}  // namespace ostrel::gui::ui::kit
