// Names an item the kit draws itself for the item probe (ui/kit/item_probe.h), from a label
// that need not end in a NUL; costs a flag test when no probe is on.
#pragma once

#include <string_view>

namespace ostrel::gui::ui::kit {

enum class Checkable { No, Unchecked, Checked };

// For the last item added.
void item_info(std::string_view label, Checkable checkable = Checkable::No);

}  // namespace ostrel::gui::ui::kit
