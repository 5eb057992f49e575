// config.toml as the start takes it: loaded with its bad values named, the defaults written
// when it is missing, and a copy kept of a file that was not taken whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/result.h"

namespace ostrel::gui::app {

struct SettingsAtStart {
  core::AppConfig config;
  // What the start says about the file when it was not taken whole.
  std::optional<std::string> notice;
  // The file was not taken whole and no copy of it could be kept: it must not be written over
  // before keep_settings_copy succeeds.
  bool copy_pending = false;
};

// Loads the file (a bad value costs only its setting); a file that is missing gets the
// defaults written; one that cannot be taken, wholly or in part, is kept as config.toml.bak.
SettingsAtStart load_settings_at_start(const std::filesystem::path& path);

// Keeps the file as config.toml.bak; the error says why the settings must not be written.
core::Status keep_settings_copy(const std::filesystem::path& path);

}  // namespace ostrel::gui::app
