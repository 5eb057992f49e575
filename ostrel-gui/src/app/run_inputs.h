// Values every browser or e-mail run takes from the state in the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/gate_settings.h"
#include "core/run_files.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

// The stamp in the names of the files an engine writes during a run: "%d_%m_%Y_%H_%M_".
std::string run_stamp(core::SystemTime at);

// The proxy text trimmed, when the switch is on and something is left.
std::optional<std::string> run_proxy(bool enabled, const std::string& text);

// data folder/BrowserProfile/Chrome (or Firefox) when the persistent profile is on.
std::optional<std::filesystem::path> browser_profile_dir(const core::AppConfig& config,
                                                         const std::filesystem::path& data_dir, bool use_chrome);

// The pauses, limits and send window of a messenger broadcast or an e-mail campaign (`kind`
// Broadcast or Email; an Avito run has its own few) from the settings of its kind: both keep the
// one send window of the settings. `sent_today` is the day's count before the run.
core::GateSettings run_gate_settings(const core::AppConfig& config, core::RunKind kind, std::uint32_t sent_today,
                                     bool random_pause);

}  // namespace ostrel::gui::app
