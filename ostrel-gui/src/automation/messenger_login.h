// The login wait of a broadcast: open the messenger's web client and wait until the user has
// scanned the QR code (600 checks a second apart), by the logged-in markers of the run's
// selectors.
#pragma once

#include "automation/broadcast_run.h"
#include "automation/webdriver/session.h"
#include "core/messenger_kind.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The login wait of one messenger: its page, its logged-in markers and its texts. Each fails on
// stop, on time-out, or when the page cannot be opened.
core::Status wait_whatsapp_ready(WebDriverSession& session, const BroadcastRun& run);
core::Status wait_max_ready(WebDriverSession& session, const BroadcastRun& run);
core::Status wait_telegram_ready(WebDriverSession& session, const BroadcastRun& run);

using LoginRoutine = core::Status (*)(WebDriverSession& session, const BroadcastRun& run);
// The login wait of a messenger.
LoginRoutine login_routine(core::MessengerKind messenger);

}  // namespace ostrel::gui::automation
