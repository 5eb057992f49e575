#include "app/run_output_paths.h"

#include <fmt/format.h>

#include <system_error>

#include "core/daily.h"
#include "core/fs_path.h"

namespace ostrel::gui::app {
namespace {

bool taken(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

constexpr int kMaxSuffix = 10000;

}  // namespace

std::string end_of_run_stamp(core::SystemTime time) { return core::format_local_time(time, "%d_%m_%Y_%H_%M"); }

uint32_t today_count(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now) {
  return core::DailyCounter::today_count(data_dir / run_kind_files(kind).counter, core::date_text(now));
}

RunOutputPaths end_of_run_paths(const std::filesystem::path& data_dir, RunKind kind, std::string_view stamp) {
  const std::string_view report_prefix = run_kind_files(kind).report_prefix;
  const std::string_view reject_prefix = run_kind_files(kind).reject_prefix;
  RunOutputPaths paths;
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const std::string suffix = n == 1 ? std::string() : fmt::format("_{}", n);
    paths.report =
        data_dir / "Reports" / core::path_from_utf8(fmt::format("{}{}{}.xlsx", report_prefix, stamp, suffix));
    paths.reject = data_dir / "Reject" / core::path_from_utf8(fmt::format("{}{}{}.txt", reject_prefix, stamp, suffix));
    if (!taken(paths.report) && !taken(paths.reject)) break;
  }
  return paths;
}

}  // namespace ostrel::gui::app
