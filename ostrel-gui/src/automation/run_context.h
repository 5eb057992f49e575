// What a run's loop gets from its entry point besides its parameters and the session.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "automation/run_dependencies.h"
#include "automation/run_params.h"
#include "core/run_files.h"

namespace ostrel::gui::automation {

struct RunContext {
  const std::atomic<bool>& stop;
  const std::atomic<bool>& pause;
  JournalSink& journal;
  const std::filesystem::path& data_folder;  // its selectors.json is read once per run
  const std::string& run_stamp;
  const RunDependencies& env;
  const core::RunFiles& files;  // what the run adds to as each send ends
};

}  // namespace ostrel::gui::automation
