/*
 * Describes the last item to the item probe with its label and check state; the flag test avoids
 * building the NUL-terminated copy of the label when no probe is installed.
 */
#include "ui/kit/item_info.h"

#include <imgui_internal.h>

#include <string>

#include "ui/kit/item_probe.h"

namespace ostrel::gui::ui::kit {

void item_info(std::string_view label, Checkable checkable) {
  if (!GImGui->TestEngineHookItems) return;
  int status = 0;
  // Checked items also get the Checkable flag, so the probe reports them as checkable.
  if (checkable != Checkable::No) status |= ImGuiItemStatusFlags_Checkable;
  if (checkable == Checkable::Checked) status |= ImGuiItemStatusFlags_Checked;
  describe_last_item(std::string(label).c_str(), status);
}

}  // namespace ostrel::gui::ui::kit
