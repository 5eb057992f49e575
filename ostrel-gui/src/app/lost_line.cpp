/*
 * Gathers, for a run cut off after its line-of-work file was lost, everyone that line must not
 * write to again, and names runs by their start times for the notices. Outcomes come first: the
 * earlier runs' progress records, then the cut-off run's own. After that come every run's
 * exclusion files. One `taken` set of identities spans both passes, so each person lands in
 * `not_to_write` once, and whoever a run already reached counts as reached even if an exclusion
 * file also names them. Runs or files that cannot be read are listed instead of taken, which makes
 * `whole()` false.
 */
#include "app/lost_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "core/fs_path.h"
#include "core/import.h"
#include "core/recipient_identity.h"

namespace ostrel::gui::app {
namespace {

// Only these three outcomes put a person on the do-not-write list; any other outcome is passed
// over and does not take the identity either.
bool kept_out(core::RecordOutcome o) {
  return o == core::RecordOutcome::Delivered || o == core::RecordOutcome::MayHaveGone ||
         o == core::RecordOutcome::Excluded;
}

}  // namespace

LineFromRuns line_from_runs(const app_files::RunMarker& marker, const core::RunProgress& progress, bool email,
                            bool full_numbers, bool user_names) {
  LineFromRuns out;
  std::unordered_set<std::string> taken;
  const auto identity = [&](std::string_view recipient) {
    return email ? core::email_identity(recipient) : core::recipient_identity(recipient, full_numbers, user_names);
  };
  const auto take = [&](const core::RunProgress& run) {
    for (const core::RunProgress::Outcome& o : run.outcomes) {
      // The identity, not the written recipient, is inserted, so two spellings that map to one
      // identity keep only the first outcome met.
      if (!kept_out(o.outcome) || !taken.insert(identity(o.recipient)).second) continue;
      out.not_to_write.push_back(o.recipient);
      // Example: three kept-out outcomes, one of them Excluded, with distinct identities give
      // reached 2 and excluded 1.
      ++(o.outcome == core::RecordOutcome::Excluded ? out.excluded : out.reached);
    }
  };
  const auto exclude = [&](const std::string& file) {
    if (file.empty()) return;
    auto read = core::load_exclusions_file(core::path_from_utf8(file), full_numbers, user_names);
    if (!read.ok()) {
      out.exclusions_unreadable.push_back(file);
      return;
    }
    // The set keeps no order: sorted, so the file reads the same at every start.
    std::vector<std::string> people(read->people.begin(), read->people.end());
    std::sort(people.begin(), people.end());
    for (std::string& person : people) {
      // Exclusion entries go into `taken` as the file loader returns them, without another pass
      // through `identity`.
      if (!taken.insert(person).second) continue;
      out.not_to_write.push_back(std::move(person));
      ++out.excluded;
    }
  };
  out.runs_known = marker.line_runs.has_value();
  // An older marker without `line_runs` gives no earlier runs; `runs_known` stays false and only
  // the cut-off run is read.
  const std::vector<core::WorkLineRun> earlier = marker.line_runs.value_or(std::vector<core::WorkLineRun>{});
  for (const core::WorkLineRun& run : earlier) {
    auto read = core::read_run_progress(core::path_from_utf8(run.progress_lines));
    if (!read.ok()) {
      out.unreadable.push_back(run.started);
      continue;
    }
    out.covered.push_back(run.started);
    take(*read);
  }
  // The cut-off run goes into `covered` last, after every readable earlier run.
  out.covered.push_back(marker.started);
  take(progress);
  for (const core::WorkLineRun& run : earlier) exclude(run.exclusions);
  exclude(marker.exclusions);
  return out;
}

std::string runs_named(const std::vector<std::string>& starts, bool in) {
  // Example: {"09:00"} gives "запуск 09:00", or "в этом запуске" with `in`.
  if (starts.size() == 1) return in ? "в этом запуске" : fmt::format("запуск {}", starts.front());
  std::string list;
  // Separators: none before the first, " и " before the last, ", " otherwise. Example:
  // {"a","b","c"} gives "a, b и c".
  for (size_t i = 0; i < starts.size(); ++i) list += (i == 0 ? "" : i + 1 == starts.size() ? " и " : ", ") + starts[i];
  return fmt::format("{} {}", in ? "в запусках" : "запуски", list);
}

}  // namespace ostrel::gui::app
