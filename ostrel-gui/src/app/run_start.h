// What every launcher does as its run starts: the run state set to a fresh start, and the job
// a messenger or Avito worker is handed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_workers.h"
#include "app_files/run_marker.h"
#include "core/report.h"
#include "core/run_files.h"
#include "core/work_line.h"

namespace ostrel::gui::app {

// The state one kind of run keeps in OstrelApp: the messenger and Avito runs share one, the
// e-mail runs have their own.
struct RunState {
  bool& running;
  SharedFlag& stop;
  SharedFlag& pause;
  uint64_t& done;
  uint64_t& total;
  // Sends that may have gone and recipients the run did not reach, known at the run's end.
  uint64_t& unconfirmed;
  uint64_t& not_reached;
  // Not sent: as the run reports it (messengers), or known at its end (e-mail).
  uint64_t& failed;
  // What the run reports as sent and skipped; the e-mail bar counts from its statuses
  // instead.
  uint64_t* sent = nullptr;
  uint64_t* skipped = nullptr;
};

RunState browser_run_state(OstrelApp& app);
RunState email_run_state(OstrelApp& app);

// Marks the run as running with the stop and pause flags down, empties the journal and puts
// the progress at 0 of `total`. The retry lists are not touched: a run's end replaces them.
void begin_run(OstrelApp& app, const RunState& state, uint64_t total);

// Whether the run's files can be kept: the day counter and the ledger it adds to with each send
// and the folders of its per-send lines must take writes, and a messenger or e-mail run leaves
// its marker (app_files/run_marker.h) for a start-up after a cut-off run to find. When not,
// the reason is the last error and the run is not to start.
// The marker names `earlier_runs`, the runs of the line of work the run continues, and the
// exclusion file the run takes (empty: none).
bool keep_run_files(OstrelApp& app, core::RunKind kind, const std::string& run_stamp, std::string_view label,
                    uint64_t total, const std::vector<core::WorkLineRun>& earlier_runs = {},
                    const std::string& exclusions = {});

// The delayed start of one kind of run and the journal lines ({}: its time, "%H:%M") that say
// what a start by hand made of it.
struct DelayedStart {
  std::optional<core::SystemTime>& at;
  DelayedStartHold& held;
  const char* cancelled;  // the run by hand has begun to send: the delayed one would repeat it
  const char* kept;       // the run by hand ended having sent nothing
};

DelayedStart broadcast_delayed_start(OstrelApp& app);
DelayedStart email_delayed_start(OstrelApp& app);

// A run started by hand holds the delayed start of its kind, if there is one. A run that
// `sends` nothing by design (a check of the numbers) never cancels it.
void hold_delayed_start(const DelayedStart& delayed, bool sends);

// The run by hand has begun to send: a delayed start it holds until then is cancelled and said
// so.
void cancel_delayed_start(OstrelApp& app, const DelayedStart& delayed);

// The run by hand has ended: a delayed start it still holds is cancelled when a message of the
// run went or may have gone, and otherwise (a check of the numbers included) kept for its time,
// which the journal says.
void settle_delayed_start(OstrelApp& app, const DelayedStart& delayed,
                          const std::vector<core::DeliveryRecord>& records);

// The marker of a kind of run removed: the run has ended.
void end_run_marker(const OstrelApp& app, core::RunKind kind);

// As the run's end begins its marker names the end's moment ("%d.%m.%Y %H:%M") and files, so a
// start after a kill in the end tells which of them are saved, and holds `finished_line`, the
// run's line when nobody of it is left, whose file goes next. A marker that cannot be read or
// written stays as it was: the start then tells the run as cut off before its end.
struct RunEndNoted {
  std::string run;          // the run's key in the history (app_files::run_key); empty: not known
  bool holds_line = false;  // the marker on disk holds `finished_line`
};
RunEndNoted note_run_end(const OstrelApp& app, core::RunKind kind, const std::string& ended,
                         const core::RunOutputPaths& paths, const core::WorkLine* finished_line);

// The marker of a kind of run rewritten as `marker`; whether it is on disk.
bool rewrite_run_marker(const OstrelApp& app, core::RunKind kind, const app_files::RunMarker& marker);

// The stamp the files of a run of `kind` started at `at` are named with: the minute's, or that
// followed by "2_", "3_", … when a run of the same minute named its files so already.
std::string free_run_stamp(const std::filesystem::path& data_dir, core::RunKind kind, core::SystemTime at);

// The job of a messenger or Avito worker and of an e-mail campaign: the run's channel and
// flags, its run stamped with the application's clock.
BrowserRunJob browser_run_job(OstrelApp& app, const UiContext& ui, core::RunKind kind);
EmailRunJob email_run_job(OstrelApp& app, const UiContext& ui);

}  // namespace ostrel::gui::app
