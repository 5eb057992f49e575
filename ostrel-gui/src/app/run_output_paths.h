// Where the end-of-run report workbook and reject list of a run go.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/time_format.h"

namespace ostrel::gui {

// The stamp of end-of-run names: local time "%d_%m_%Y_%H_%M".
std::string end_of_run_stamp(core::SystemTime time);

struct RunOutputPaths {
  std::filesystem::path report;  // Reports/{report_prefix}{stamp}{suffix}.xlsx
  std::filesystem::path reject;  // Reject/{reject_prefix}{stamp}{suffix}.txt
};

// The two paths for a run that ended at `stamp`. The names have minute resolution, so the
// suffix is empty when neither file exists yet and otherwise "_2", "_3", … : the first one
// for which neither exists, so a second run ending in the same minute keeps the first run's
// files.
RunOutputPaths end_of_run_paths(const std::filesystem::path& data_dir, std::string_view report_prefix,
                                std::string_view reject_prefix, std::string_view stamp);

}  // namespace ostrel::gui
