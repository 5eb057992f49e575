// Names an item the kit draws itself for the item probe (ui/kit/item_probe.h), from a label
// that need not end in a NUL; costs a flag test when no probe is on.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "ui/kit/item_probe.h"

namespace ostrel::gui::ui::kit {

enum class Checkable { No, Unchecked, Checked };

// For the last item added.
inline void item_info(std::string_view label, Checkable checkable = Checkable::No) {
  if (!GImGui->TestEngineHookItems) return;
  int status = 0;
  if (checkable != Checkable::No) status |= ImGuiItemStatusFlags_Checkable;
  if (checkable == Checkable::Checked) status |= ImGuiItemStatusFlags_Checked;
  describe_last_item(std::string(label).c_str(), status);
}

}  // namespace ostrel::gui::ui::kit
