// The login waits of a broadcast: open the messenger's web client and wait until the user
// has scanned the QR code (600 checks a second apart). The logged-in markers come from the
// run's data folder's selectors file.
#pragma once

#include <atomic>
#include <filesystem>

#include "automation/run_dependencies.h"
#include "automation/run_params.h"
#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

core::Status wait_whatsapp_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                                 const std::filesystem::path& data_folder, const RunDependencies& env);
core::Status wait_max_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                            const std::filesystem::path& data_folder, const RunDependencies& env);
core::Status wait_telegram_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                                 const std::filesystem::path& data_folder, const RunDependencies& env);

// The wait of the run's messenger.
core::Status wait_messenger_ready(core::MessengerKind messenger, WebDriverSession& session,
                                  const std::atomic<bool>& stop, const JournalSink& journal,
                                  const std::filesystem::path& data_folder, const RunDependencies& env);

}  // namespace ostrel::gui::automation
