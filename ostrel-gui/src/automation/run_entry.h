// The entry points of browser runs: open the session, run the loop, end the session.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "automation/run_dependencies.h"
#include "automation/run_loops.h"
#include "automation/run_params.h"

namespace ostrel::gui::automation {

// A messenger broadcast. Blocks the calling (worker) thread until the run is over; the
// session is ended whatever the loop returned, and the loop's result is returned unchanged.
BroadcastResult run_broadcast(JournalSink journal, const BroadcastParams& params, const std::atomic<bool>& stop,
                              const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                              const std::string& run_stamp, const RunDependencies& env = {});

// An Avito run, in the same way.
AvitoResult run_avito(JournalSink journal, const AvitoParams& params, const std::atomic<bool>& stop,
                      const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                      const std::string& run_stamp, const RunDependencies& env = {});

}  // namespace ostrel::gui::automation
