// What a finished run leaves behind: the report workbook, the reject list, the retry list,
// the history entry, the journal line, the opened report and the desktop notification.
#include <fmt/format.h>

#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/messages.h"
#include "app/ostrel_app.h"

#include "app/run_output_paths.h"
#include "app/run_start.h"
#include "app/thread_spawner.h"
#include "app_files/avito_ledger_reset.h"
#include "app_files/history.h"
#include "core/avito.h"
#include "core/avito_report.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/record_outcome.h"
#include "core/report.h"
#include "core/version.h"
#include "os/shell.h"

namespace ostrel::gui::app {
namespace {

constexpr const char* kSaved = "Сохранено: {}";
constexpr const char* kReportFailed = "Отчёт XLSX: {}";
constexpr const char* kRejectFailed = "Файл отказов: {}";
constexpr const char* kHistoryFailed = "История рассылок не сохранена: {}";
constexpr const char* kLedgerFailed =
    "Список продавцов, которым уже писали, не сохранён ({}): следующий запуск может написать им снова.";

// Writes one output file, its folder made first; the failure's text names the file.
template <class Write>
std::optional<std::string> write_output(const std::filesystem::path& path, Write write) {
  core::Status st = core::make_directories(path.parent_path());
  if (st.ok()) st = write();
  if (st.ok()) return std::nullopt;
  return core::at_path(path, st.error()).display();
}

template <class Record>
uint64_t sent_count(const std::vector<Record>& records) {
  return static_cast<uint64_t>(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.sent; }));
}

}  // namespace

void OstrelApp::release_in_progress(std::vector<RecipientStatus>& statuses) {
  for (RecipientStatus& s : statuses)
    if (s == RecipientStatus::InProgress) s = RecipientStatus::Pending;
}

// The report workbook and reject list of a run, named with `at`, each with what went wrong
// writing it: a report that failed is the last error and a journal line, a reject list that
// failed a journal line. The day's counter already holds the run's sends: the loop counted
// each that went or may have gone. `between` runs after the report, before the reject list.
template <class Records, class WriteReport, class WriteReject>
static void write_run_outputs(OstrelApp& app, const Records& records, core::SystemTime at, WriteReport write_report,
                              WriteReject write_reject, DeliveryRunEnd& end,
                              const std::function<void()>& between = {}) {
  end.report_error = write_output(end.paths.report, [&] { return write_report(end.paths.report, records, at); });
  if (between) between();
  end.reject_error = write_output(end.paths.reject, [&] { return write_reject(end.paths.reject, records); });
  // Only a report that is on disk is offered and opened.
  if (end.report_error) {
    app.last_report_path.reset();
    app.last_error = fmt::format(kReportFailed, *end.report_error);
    app.append_log(fmt::format(kReportFailed, *end.report_error));
  } else {
    app.last_report_path = end.paths.report;
  }
  if (end.reject_error) app.append_log(fmt::format(kRejectFailed, *end.reject_error));
}

// "Сохранено: …" with the files of `end` that were written, none when neither was.
static std::optional<std::string> saved_line(const DeliveryRunEnd& end, bool with_reject) {
  std::vector<std::string> saved;
  if (!end.report_error) saved.push_back(core::path_display(end.paths.report));
  if (with_reject && !end.reject_error) saved.push_back(core::path_display(end.paths.reject));
  if (saved.empty()) return std::nullopt;
  return fmt::format(kSaved, fmt::join(saved, " и "));
}

void OstrelApp::open_report(const std::filesystem::path& report_path) {
  (void)services_.shell->open(core::path_to_utf8(report_path));
}

void OstrelApp::take_run_records(const core::RunCounts& counts) {
  progress_sent = counts.delivered;
  progress_skipped = counts.excluded + counts.repeats;
  progress_unconfirmed = counts.may_have_gone;
  progress_not_reached = counts.not_reached;
  progress_failed = counts.failed;
  progress_current = std::max(progress_current, counts.total);
}

std::optional<DeliveryRunEnd> OstrelApp::end_delivery_run(bool& running_flag, std::vector<RecipientStatus>& statuses,
                                                          const std::optional<std::string>& error,
                                                          const std::vector<core::DeliveryRecord>& records,
                                                          RunKind kind) {
  running_flag = false;
  release_in_progress(statuses);
  if (error) last_error = *error;
  // A run that broke off before its first recipient leaves nothing to write.
  if (error && records.empty()) {
    put_back_work_line(kind);
    end_run_marker(*this, kind);
    return std::nullopt;
  }

  // Each step is on disk before the next; the marker goes after them all (app/run_steps.h).
  DeliveryRunEnd end;
  end.sent = sent_count(records);
  end.not_sent = records.size() - end.sent;
  end.at = now();
  end.paths = core::end_of_run_paths(data_dir, kind, end_of_run_stamp(end.at));
  const core::WorkLine* line = fold_run_records(kind, records);
  end.in_line = line != nullptr;
  run_end_step(RunEndStep::Noted);
  const RunEndNoted noted = note_run_end(*this, kind, core::format_local_time(end.at, "%d.%m.%Y %H:%M"), end.paths,
                                         line && line->rest().empty() ? line : nullptr);
  end.run = noted.run;
  run_end_step(RunEndStep::WorkLine);
  keep_work_line_at_end(kind, noted.holds_line);
  run_end_step(RunEndStep::Report);
  write_run_outputs(*this, records, end.at, core::write_report_xlsx, core::write_reject_list, end,
                    [this] { run_end_step(RunEndStep::RejectList); });
  return end;
}

void OstrelApp::close_delivery_run(RunKind kind) {
  run_end_step(RunEndStep::MarkerRemoved);
  end_run_marker(*this, kind);
  settle_work_line(kind);
}

void OstrelApp::run_start_step(RunStartStep step) const {
  if (services_.run_start_steps) services_.run_start_steps(step);
}

void OstrelApp::run_end_step(RunEndStep step) const {
  if (services_.run_end_steps) services_.run_end_steps(step);
}

void OstrelApp::start_up_step(StartUpStep step) const {
  if (services_.start_up_steps) services_.start_up_steps(step);
}

void OstrelApp::announce_run_end(const std::optional<std::filesystem::path>& report_path,
                                 const core::RunCounts& counts) {
  if (report_path) open_report(*report_path);
  if (config.notify_on_finish) notify_finished(counts);
}

// The report of `end` when it was written.
static std::optional<std::filesystem::path> written_report(const DeliveryRunEnd& end) {
  if (end.report_error) return std::nullopt;
  return end.paths.report;
}

void OstrelApp::finish_broadcast(BroadcastFinished finished) {
  const std::vector<core::DeliveryRecord>& records = finished.records;
  settle_delayed_start(*this, broadcast_delayed_start(*this), records);
  const auto end = end_delivery_run(running, phone_status, finished.error, records, RunKind::Broadcast);
  if (!end) return;
  const core::RunCounts counts = core::count_outcomes(records);
  run_end_step(RunEndStep::History);
  push_history(written_report(*end), counts, end->at, end->run);
  close_delivery_run(RunKind::Broadcast);
  // The retry is the rest of the run's line of work; a run outside one (a check) has its own.
  if (!end->in_line) {
    // Recipients skipped by the exclusion file have not failed; they and those a message may have
    // reached are not retried.
    failed_phones.clear();
    for (const core::DeliveryRecord& r : records)
      if (core::retried(core::record_outcome(r))) failed_phones.push_back(r.phone);
    failed_phones_not_reached = counts.not_reached;
  }
  take_run_records(counts);

  if (auto line = saved_line(*end, true)) append_log(std::move(*line));
  announce_run_end(last_report_path, counts);
}

void OstrelApp::finish_avito(AvitoFinished finished) {
  running = false;
  if (finished.error) last_error = *finished.error;
  if (finished.error && finished.records.empty() && finished.keys.empty()) return;

  const std::vector<core::AvitoRecord>& records = finished.records;
  // A seller the ledger already knew was skipped and a send not confirmed may have gone:
  // neither is a failure.
  const core::RunCounts counts = core::count_outcomes(records);
  const uint64_t sent = counts.delivered;
  take_run_records(counts);

  // The loop saved each seller as it wrote; adding the run's keys again only mends a save it lost.
  run_end_step(RunEndStep::Ledger);
  const std::filesystem::path ledger_path = app_files::avito_ledger_path(data_dir);
  (void)core::make_directories(ledger_path.parent_path());
  // A ledger that cannot be read now is not replaced by this run's sellers alone: they are named.
  if (auto ledger = core::ContactedLedger::read(ledger_path); ledger.ok()) {
    ledger->extend_and_save(finished.keys);
    avito_contacted_count = ledger->keys.size();
    // What the file holds now tells whether this run's sellers are kept.
    const core::ContactedLedger kept = core::ContactedLedger::load(ledger_path);
    for (const std::string& key : finished.keys) {
      if (kept.keys.count(core::normalize_key(key)) != 0) continue;
      append_log(fmt::format(kLedgerFailed, core::path_display(ledger_path)));
      break;
    }
  } else if (!finished.keys.empty()) {
    std::string keys;
    for (const std::string& key : finished.keys) keys += (keys.empty() ? "" : ", ") + key;
    const std::string said =
        fmt::format("Авито: журнал «уже писали» {} не читается ({}), продавцы этого запуска в него не добавлены: {}",
                    core::path_display(ledger_path), ledger.error().display(), keys);
    append_log(said);
    last_error = said;
  }

  DeliveryRunEnd end;
  const core::SystemTime at = now();
  end.paths = core::end_of_run_paths(data_dir, RunKind::Avito, end_of_run_stamp(at));
  run_end_step(RunEndStep::Report);
  write_run_outputs(*this, records, at, core::write_avito_report_xlsx, core::write_avito_reject_list, end,
                    [this] { run_end_step(RunEndStep::RejectList); });

  run_end_step(RunEndStep::History);
  push_history(written_report(end), counts);
  if (!end.report_error)
    append_log(fmt::format("Авито: отправлено {}. Отчёт: {}", sent, core::path_display(end.paths.report)));
  else
    append_log(fmt::format("Авито: отправлено {}.", sent));
  announce_run_end(last_report_path, counts);
}

void OstrelApp::finish_email(EmailFinished finished) {
  const std::vector<core::DeliveryRecord>& records = finished.records;
  settle_delayed_start(*this, email_delayed_start(*this), records);
  const auto end = end_delivery_run(email_running, email_status, finished.error, records, RunKind::Email);
  if (!end) return;

  const core::RunCounts counts = core::count_outcomes(records);
  run_end_step(RunEndStep::History);
  const std::filesystem::path history = app_files::email_history_path(data_dir);
  app_files::HistoryEntry entry =
      app_files::make_history_entry(end->at, app_files::kEmailHistoryLabel, counts, written_report(*end));
  entry.run = end->run;
  say_history_saved(history, app_files::push_history_entry(history, std::move(entry)));
  close_delivery_run(RunKind::Email);
  // A letter the server never confirmed may have arrived: the retry leaves it out, and the
  // user who wants it sent again adds the address himself.
  if (!end->in_line) {
    failed_emails.clear();
    for (const core::DeliveryRecord& r : records)
      if (core::retried(core::record_outcome(r))) failed_emails.push_back(r.phone);
    failed_emails_not_reached = counts.not_reached;
  }
  email_progress_unconfirmed = counts.may_have_gone;
  email_progress_failed = counts.failed;
  email_progress_not_reached = counts.not_reached;

  if (auto line = saved_line(*end, false)) append_log(std::move(*line));
  announce_run_end(last_report_path, counts);
}

void OstrelApp::push_history(const std::optional<std::filesystem::path>& report_path, const core::RunCounts& counts,
                             std::optional<core::SystemTime> at, const std::string& run) {
  const std::filesystem::path history = app_files::history_path(data_dir);
  app_files::HistoryEntry entry = app_files::make_history_entry(
      at.value_or(now()), app_files::history_channel_label(messenger_kind(messenger)), counts, report_path);
  entry.run = run;
  say_history_saved(history, app_files::push_history_entry(history, std::move(entry)));
}

void OstrelApp::say_history_saved(const std::filesystem::path& history, const core::Status& saved) {
  if (!saved.ok()) append_log(fmt::format(kHistoryFailed, core::at_path(history, saved.error()).display()));
}

void OstrelApp::notify_finished(const core::RunCounts& counts) {
  std::string body = counts.failed == 0 ? fmt::format("Доставлено: {}", counts.delivered)
                                        : fmt::format("Доставлено: {} · ошибок: {}", counts.delivered, counts.failed);
  // The others are no errors: each its own figure.
  for (const auto& [words, count] :
       {std::pair{"не подтверждено", counts.may_have_gone}, std::pair{"очередь не дошла", counts.not_reached},
        std::pair{"пропущено", counts.excluded + counts.repeats}})
    if (count != 0) body += fmt::format(" · {}: {}", words, count);
  // The notification service may take its time: never on the UI thread.
  (void)services_.threads->spawn([shell = services_.shell,
                                  title = fmt::format("{} — рассылка завершена", core::kAppName),
                                  body] { shell->notify(title, body); });
}

}  // namespace ostrel::gui::app
