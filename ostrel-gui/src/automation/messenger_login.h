// The login wait of a broadcast: open the messenger's web client and wait until the user has
// scanned the QR code (600 checks a second apart), by the logged-in markers of the run's
// selectors.
#pragma once

#include "automation/broadcast_run.h"
#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The wait of the run's messenger. Fails on stop, on time-out, or when the page cannot be opened.
core::Status wait_messenger_ready(WebDriverSession& session, const BroadcastRun& run);

}  // namespace ostrel::gui::automation
