// Values every browser or e-mail run takes from the state in the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

// The stamp in the names of the files an engine writes during a run: "%d_%m_%Y_%H_%M_".
std::string run_stamp(core::SystemTime at);

// The proxy text trimmed, when the switch is on and something is left.
std::optional<std::string> run_proxy(bool enabled, const std::string& text);

// data folder/BrowserProfile/Chrome (or Firefox) when the persistent profile is on.
std::optional<std::filesystem::path> browser_profile_dir(const core::AppConfig& config,
                                                         const std::filesystem::path& data_dir, bool use_chrome);

}  // namespace ostrel::gui::app
