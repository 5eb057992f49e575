/*
 * Prepares and closes the bookkeeping around a run. Before a worker starts, a launcher calls
 * begin_run on the RunState of its kind and keep_run_files with a stamp from free_run_stamp, and
 * builds the job. keep_run_files writes the marker that a later start reads after a kill. At the
 * end, note_run_end records the end's files in that marker, and end_run_marker removes it. The
 * DelayedStart helpers bind one kind's scheduled start inside OstrelApp by reference. hold, cancel
 * and settle then move its DelayedStartHold from a start by hand to that run's outcome.
 */
#include "app/run_start.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "app/run_inputs.h"
#include "app_files/run_marker.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/record_outcome.h"

namespace ostrel::gui::app {
namespace {

template <class Msg>
RunJob<Msg> run_job(OstrelApp& app, const RunState& state, core::Sender<Msg> tx, const UiContext& ui,
                    core::RunKind kind) {
  // The stamp is picked here, at job creation, so two jobs built within the same minute get
  // different file names.
  return {std::move(tx), ui, app.data_dir, state.stop, state.pause, free_run_stamp(app.data_dir, kind, app.now())};
}

// Whether a run has named a file with the stamp.
bool stamp_taken(const std::filesystem::path& data_dir, core::RunKind kind, const std::string& stamp) {
  // A kind that lacks one of the four files leaves that path empty, and the empty path is skipped.
  const core::RunFiles files = core::run_files(data_dir, kind, stamp);
  std::error_code ec;
  // Any status other than not_found counts as taken. That includes a dangling link and a status
  // error, whose code lands in ec.
  for (const std::filesystem::path& file :
       {files.success_lines, files.reject_lines, files.progress_lines, files.written_to})
    if (!file.empty() && std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
      return true;
  return false;
}

// Suffixes run from 2 to 9999, and the bare minute counts as the first.
constexpr int kMaxStampSuffix = 10000;

constexpr const char* kCannotKeep =
    "Запуск отменён: не удаётся записать в папку данных ({}). Без записи счётчик отправок за день и список уже "
    "отправленных не сохранятся, и дневной лимит не удержится между запусками.";

constexpr const char* kBroadcastDelayedCancelled =
    "⏰ Отложенный старт в {} отменён: рассылка запущена вручную, второй раз по тому же списку она не пойдёт.";
constexpr const char* kEmailDelayedCancelled =
    "⏰ Отложенный старт email в {} отменён: рассылка запущена вручную, второй раз по тому же списку она не пойдёт.";
constexpr const char* kBroadcastDelayedKept =
    "⏰ Отложенный старт в {} остаётся в силе: рассылка, запущенная вручную, не отправила ни одного сообщения.";
constexpr const char* kEmailDelayedKept =
    "⏰ Отложенный старт email в {} остаётся в силе: рассылка, запущенная вручную, не отправила ни одного письма.";

}  // namespace

bool keep_run_files(OstrelApp& app, core::RunKind kind, const std::string& run_stamp, std::string_view label,
                    uint64_t total, const std::vector<core::WorkLineRun>& earlier_runs, const std::string& exclusions) {
  const core::RunFiles files = core::run_files(app.data_dir, kind, run_stamp);
  // Each later check runs only while `kept` is still ok, so the first failure is the one reported.
  core::Status kept = core::check_run_files(files);
  // The run's lines are there from its start: no later run of the same minute takes its name.
  if (kept.ok() && !files.progress_lines.empty())
    if (core::Status made = core::append_file(files.progress_lines, ""); !made.ok())
      kept = core::at_path(files.progress_lines, made.error());
  // Only kinds that have a marker path write one. For the others, success rests on the file checks
  // alone.
  if (const auto marker = app_files::run_marker_path(app.data_dir, kind); marker && kept.ok()) {
    app_files::RunMarker note;
    note.label = std::string(label);
    note.started = core::format_local_time(app.now(), "%d.%m.%Y %H:%M");
    note.total = total;
    note.success_lines = core::path_to_utf8(files.success_lines);
    note.reject_lines = core::path_to_utf8(files.reject_lines);
    note.progress_lines = core::path_to_utf8(files.progress_lines);
    note.written_to = core::path_to_utf8(files.written_to);
    note.line_runs = earlier_runs;
    note.exclusions = exclusions;
    if (auto written = app_files::write_run_marker(*marker, note); !written.ok())
      kept = core::at_path(*marker, written.error());
  }
  if (kept.ok()) return true;
  // The message names the failing path through at_path, and the caller must not start the run.
  app.last_error = fmt::format(kCannotKeep, kept.error().display());
  return false;
}

DelayedStart broadcast_delayed_start(OstrelApp& app) {
  return {app.scheduled_start, app.scheduled_start_held, kBroadcastDelayedCancelled, kBroadcastDelayedKept};
}

DelayedStart email_delayed_start(OstrelApp& app) {
  return {app.scheduled_email_start, app.scheduled_email_start_held, kEmailDelayedCancelled, kEmailDelayedKept};
}

void hold_delayed_start(const DelayedStart& delayed, bool sends) {
  // With no scheduled time there is nothing to hold. A run that sends holds it until its first
  // send, and a check-only run holds it as Kept.
  if (!delayed.at)
    delayed.held = DelayedStartHold::None;
  else
    delayed.held = sends ? DelayedStartHold::UntilSent : DelayedStartHold::Kept;
}

void cancel_delayed_start(OstrelApp& app, const DelayedStart& delayed) {
  // Kept and None holds are left alone, so a check-only run never cancels the scheduled start
  // here.
  if (delayed.held != DelayedStartHold::UntilSent) return;
  delayed.held = DelayedStartHold::None;
  // The hold is cleared even when no time is set. Then nothing is logged.
  if (!delayed.at) return;
  const std::string at = core::format_local_time(*delayed.at, "%H:%M");
  delayed.at.reset();
  app.append_log(fmt::format(fmt::runtime(delayed.cancelled), at));
}

void settle_delayed_start(OstrelApp& app, const DelayedStart& delayed,
                          const std::vector<core::DeliveryRecord>& records) {
  // Called with records from a run whose hold was Kept, this always takes the keep path below.
  if (delayed.held == DelayedStartHold::None) return;
  // The records of a check carry the sent flag for a chat that opened: no message went.
  const bool began = delayed.held == DelayedStartHold::UntilSent &&
                     std::any_of(records.begin(), records.end(), [](const core::DeliveryRecord& r) {
                       const core::RecordOutcome outcome = core::record_outcome(r);
                       return outcome == core::RecordOutcome::Delivered || outcome == core::RecordOutcome::MayHaveGone;
                     });
  // Cancelling here also clears the hold and logs the cancelled line, just as a cancel during the
  // run would.
  if (began) return cancel_delayed_start(app, delayed);
  delayed.held = DelayedStartHold::None;
  if (delayed.at)
    app.append_log(fmt::format(fmt::runtime(delayed.kept), core::format_local_time(*delayed.at, "%H:%M")));
}

void end_run_marker(const OstrelApp& app, core::RunKind kind) {
  if (const auto marker = app_files::run_marker_path(app.data_dir, kind)) {
    std::error_code ec;
    // A removal failure is swallowed through ec, and a marker already gone is not an error.
    std::filesystem::remove(*marker, ec);
  }
}

RunEndNoted note_run_end(const OstrelApp& app, core::RunKind kind, const std::string& ended,
                         const core::RunOutputPaths& paths, const core::WorkLine* finished_line) {
  const auto path = app_files::run_marker_path(app.data_dir, kind);
  // Without a path or a readable marker, the result is an empty key and holds_line false. The
  // marker on disk stays as it was.
  if (!path) return {};
  auto marker = app_files::read_run_marker(*path);
  if (!marker.ok()) return {};
  marker->ended = ended;
  marker->report = core::path_to_utf8(paths.report);
  marker->reject_list = core::path_to_utf8(paths.reject);
  if (finished_line) marker->finished_line = *finished_line;
  const bool written = app_files::write_run_marker(*path, *marker).ok();
  // The key is returned even when the write failed. Only holds_line depends on the write.
  return {app_files::run_key(*marker), written && finished_line};
}

bool rewrite_run_marker(const OstrelApp& app, core::RunKind kind, const app_files::RunMarker& marker) {
  const auto path = app_files::run_marker_path(app.data_dir, kind);
  // False both when the kind has no marker path and when the write fails.
  return path && app_files::write_run_marker(*path, marker).ok();
}

std::string free_run_stamp(const std::filesystem::path& data_dir, core::RunKind kind, core::SystemTime at) {
  const std::string minute = run_stamp(at);
  if (!stamp_taken(data_dir, kind, minute)) return minute;
  // For example, if the minute's stamp is taken, the first free one is the minute followed by
  // "2_". If every suffix up to 9999 is taken, the bare minute is returned.
  for (int n = 2; n < kMaxStampSuffix; ++n)
    if (std::string stamp = fmt::format("{}{}_", minute, n); !stamp_taken(data_dir, kind, stamp)) return stamp;
  return minute;
}

RunState browser_run_state(OstrelApp& app) {
  return {app.running,
          app.stop_flag,
          app.pause_flag,
          app.progress_current,
          app.progress_total,
          app.progress_unconfirmed,
          app.progress_not_reached,
          app.progress_failed,
          &app.progress_sent,
          &app.progress_skipped};
}

RunState email_run_state(OstrelApp& app) {
  return {app.email_running,
          app.email_stop_flag,
          app.email_pause_flag,
          app.email_progress_done,
          app.email_progress_total,
          app.email_progress_unconfirmed,
          app.email_progress_not_reached,
          app.email_progress_failed};
}

void begin_run(OstrelApp& app, const RunState& state, uint64_t total) {
  state.running = true;
  // The flags are shared with the worker, so they are reset through the pointer rather than
  // copied.
  state.stop->store(false);
  state.pause->store(false);
  app.journal.clear();
  state.done = 0;
  state.total = total;
  state.unconfirmed = 0;
  state.not_reached = 0;
  state.failed = 0;
  // Null for e-mail runs, whose RunState leaves sent and skipped unset.
  if (state.sent) *state.sent = 0;
  if (state.skipped) *state.skipped = 0;
}

BrowserRunJob browser_run_job(OstrelApp& app, const UiContext& ui, core::RunKind kind) {
  // Messenger and Avito jobs both use ui_tx and the shared browser run state, and only the stamp's
  // kind differs.
  return BrowserRunJob{run_job(app, browser_run_state(app), app.ui_tx, ui, kind), app.config.auto_manage_webdriver};
}

EmailRunJob email_run_job(OstrelApp& app, const UiContext& ui) {
  return run_job(app, email_run_state(app), app.email_tx, ui, core::RunKind::Email);
}

}  // namespace ostrel::gui::app
