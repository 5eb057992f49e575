// The "OK" popup that the messengers show for a number that cannot be used.
#pragma once

#include "automation/webdriver/session.h"
#include "core/pacer.h"

namespace ostrel::gui::automation {

// Looks for the "OK" button of the popup up to 16 times 400 ms apart and clicks it; true when
// one was clicked. Never fails.
bool detect_invalid_phone_ok_button(WebDriverSession& session, core::Pacer& pacing);

}  // namespace ostrel::gui::automation
