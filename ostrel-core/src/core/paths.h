// The data folder: the folder of the executable, with its standard subfolders.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// The folders of the report workbooks, of the reject lists and of the logs.
inline constexpr std::string_view kReportsDir = "Reports";
inline constexpr std::string_view kRejectDir = "Reject";
inline constexpr std::string_view kLogsDir = "Logs";

// The standard subfolders of the data folder, in the order they are created.
inline constexpr std::array<std::string_view, 5> kStandardDirs = {kReportsDir, kRejectDir, kLogsDir, "Templates",
                                                                  "Avito"};

// The folder of the running executable; the current folder when that is unknown, and
// "." when neither can be found. Always answers.
std::filesystem::path app_data_dir();

// The data folder for a given executable path (the rule of app_data_dir).
std::filesystem::path data_dir_for_executable(const std::optional<std::filesystem::path>& exe);

// Creates base / each standard subfolder with any missing parents. The first failure
// stops the sequence and is returned as it is; the folders before it stay created.
Status ensure_standard_dirs(const std::filesystem::path& base);

}  // namespace ostrel::core
