// The names of the messages the threads send to the UI thread, for headers that only hold
// their channels (app/messages.h defines them).
#pragma once

#include <optional>

#include "core/update_info.h"

namespace ostrel::gui::app {

struct UiMsg;
struct EmailMsg;
struct DriverSetupMsg;
struct BroadcastFinished;
struct AvitoFinished;
struct EmailFinished;

// What the update check sends once: a newer version and its download link, or none.
using UpdateCheckResult = std::optional<core::UpdateInfo>;

}  // namespace ostrel::gui::app
