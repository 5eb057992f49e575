// Where the end-of-run report workbook and reject list of a run go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/send_tally.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

// The three kinds of run and the names of what each leaves in the data folder.
enum class RunKind { Broadcast, Avito, Email };

struct RunKindFiles {
  std::string_view counter;        // the day counter, e.g. "daily.toml"
  std::string_view report_prefix;  // Reports/{report_prefix}{stamp}.xlsx
  std::string_view reject_prefix;  // Reject/{reject_prefix}{stamp}.txt
};

constexpr RunKindFiles run_kind_files(RunKind kind) {
  switch (kind) {
    case RunKind::Broadcast:
      return {core::kBroadcastCounterFile, "Рассылка_", "Отказы_Рассылка_"};
    case RunKind::Avito:
      return {core::kAvitoCounterFile, "Авито_", "Отказы_Авито_"};
    case RunKind::Email:
      return {core::kEmailCounterFile, "Email_", "Отказы_Email_"};
  }
  return {};
}

// Today's count of a kind's day counter by the caller's clock.
uint32_t today_count(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now);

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
RunOutputPaths end_of_run_paths(const std::filesystem::path& data_dir, RunKind kind, std::string_view stamp);

// What the end of a messenger or e-mail run wrote: its counts, its moment and its files.
struct DeliveryRunEnd {
  uint64_t sent = 0;
  uint64_t not_sent = 0;
  core::SystemTime at;
  RunOutputPaths paths;
};

}  // namespace ostrel::gui::app
