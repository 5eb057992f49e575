/*
 * Formats end-of-run stamps and reads today's count from the day counter file that
 * core/run_files.h names for the kind.
 */
#include "app/run_output_paths.h"

#include "core/daily.h"
#include "core/send_tally.h"

namespace ostrel::gui::app {

std::string end_of_run_stamp(core::SystemTime time) { return core::format_local_time(time, "%d_%m_%Y_%H_%M"); }

// The date text of `now` picks the day whose count is returned.
uint32_t today_count(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now) {
  return core::DailyCounter::today_count(core::counter_file(data_dir, kind), core::date_text(now));
}

}  // namespace ostrel::gui::app
