// The application's side of a run's files: the stamps it names them with, today's count of a
// kind, and what the end of a messenger or e-mail run wrote. The names are core/run_files.h's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/run_files.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

using core::RunKind;
using core::RunOutputPaths;

// Today's count of a kind's day counter by the caller's clock.
uint32_t today_count(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now);

// The stamp of end-of-run names: local time "%d_%m_%Y_%H_%M".
std::string end_of_run_stamp(core::SystemTime time);

// What the end of a messenger or e-mail run wrote: its counts, its moment and its files, each
// with what went wrong writing it.
struct DeliveryRunEnd {
  uint64_t sent = 0;
  uint64_t not_sent = 0;
  core::SystemTime at;
  RunOutputPaths paths;
  std::optional<std::string> report_error;
  std::optional<std::string> reject_error;
  // Whether the run belongs to its kind's line of work (a check-only run does not).
  bool in_line = false;
  // The run's key in the history (app_files/run_marker.h); empty when not known.
  std::string run;
};

}  // namespace ostrel::gui::app
