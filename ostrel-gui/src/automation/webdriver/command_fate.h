// Whether a command that failed may still have acted in the page.
#pragma once

#include "core/result.h"

namespace ostrel::gui::automation {

// False only when the failure says the driver did not carry the command out: the driver's
// own refusals (no such element, click intercepted, not interactable, …) and requests that
// were never sent. A lost answer (connection reset, a time-out, the renderer not answering,
// a transfer cut off by the stop flag) may hide a command that was carried out.
bool may_have_acted(const core::Error& error);

}  // namespace ostrel::gui::automation
