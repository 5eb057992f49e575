// The Russian plural rule: which of three word forms goes with a count (kept in core, where
// the journal lines of the application core use it too).
#pragma once

#include "core/plural_word.h"

namespace ostrel::gui::ui::rules {

using core::plural_word;

}  // namespace ostrel::gui::ui::rules
