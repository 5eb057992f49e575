// What a finished run leaves behind: the report workbook, the reject list, the retry list,
// the history entry, the journal line, the opened report and the desktop notification.
#include <fmt/format.h>

#include <algorithm>

#include "app/messages.h"
#include "app/ostrel_app.h"

#include "app/run_output_paths.h"
#include "app/thread_spawner.h"
#include "app_files/avito_ledger_reset.h"
#include "app_files/history.h"
#include "core/avito.h"
#include "core/avito_report.h"
#include "core/fs_path.h"
#include "core/report.h"
#include "core/version.h"
#include "email_send/campaign.h"
#include "os/shell.h"

namespace ostrel::gui::app {
namespace {

constexpr const char* kExcludedWord = "Исключён";

template <class Record>
uint64_t sent_count(const std::vector<Record>& records) {
  return static_cast<uint64_t>(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.sent; }));
}

}  // namespace

void OstrelApp::release_in_progress(std::vector<RecipientStatus>& statuses) {
  for (RecipientStatus& s : statuses)
    if (s == RecipientStatus::InProgress) s = RecipientStatus::Pending;
}

// The report workbook and reject list of a messenger or e-mail run, named with `at`; write
// failures become the last error and a journal line. The day's counter already holds the run's
// sends: the loop counted each as it succeeded.
static RunOutputPaths write_delivery_outputs(OstrelApp& app, const std::vector<core::DeliveryRecord>& records,
                                             core::SystemTime at, RunKind kind) {
  const RunOutputPaths paths = end_of_run_paths(app.data_dir, kind, end_of_run_stamp(at));
  app.last_report_path = paths.report;
  if (const core::Status st = core::write_report_xlsx(paths.report, records, at); !st.ok())
    app.last_error = "Отчёт XLSX: " + st.error().display();
  if (const core::Status st = core::write_reject_list(paths.reject, records); !st.ok())
    app.append_log("Файл отказов: " + st.error().display());
  return paths;
}

void OstrelApp::open_report(const std::filesystem::path& report_path) {
  (void)services_.shell->open(core::path_to_utf8(report_path));
}

void OstrelApp::take_run_records(uint64_t count, uint64_t sent, uint64_t skipped) {
  progress_sent = sent;
  progress_skipped = skipped;
  progress_failed = count - sent - skipped;
  progress_current = std::max(progress_current, count);
}

std::optional<DeliveryRunEnd> OstrelApp::end_delivery_run(bool& running_flag, std::vector<RecipientStatus>& statuses,
                                                          const std::optional<std::string>& error,
                                                          const std::vector<core::DeliveryRecord>& records,
                                                          RunKind kind) {
  running_flag = false;
  release_in_progress(statuses);
  if (error) last_error = *error;
  // A run that broke off before its first recipient leaves nothing to write.
  if (error && records.empty()) return std::nullopt;

  DeliveryRunEnd end;
  end.sent = sent_count(records);
  end.not_sent = records.size() - end.sent;
  end.at = now();
  end.paths = write_delivery_outputs(*this, records, end.at, kind);
  return end;
}

void OstrelApp::announce_run_end(const std::filesystem::path& report_path, uint64_t sent, uint64_t not_sent) {
  open_report(report_path);
  if (config.notify_on_finish) notify_finished(sent, not_sent);
}

void OstrelApp::finish_broadcast(BroadcastFinished finished) {
  const std::vector<core::DeliveryRecord>& records = finished.records;
  const auto end = end_delivery_run(running, phone_status, finished.error, records, RunKind::Broadcast);
  if (!end) return;
  // Recipients skipped by the exclusion file have not failed; they and those a message may have
  // reached are not retried.
  failed_phones.clear();
  uint64_t excluded = 0;
  for (const core::DeliveryRecord& r : records) {
    if (r.sent) continue;
    if (r.comment.find(kExcludedWord) != std::string::npos)
      ++excluded;
    else if (r.comment.find(core::kNotRetriedMark) == std::string::npos)
      failed_phones.push_back(r.phone);
  }
  take_run_records(records.size(), end->sent, excluded);

  push_history(end->paths.report, records.size(), end->sent, end->not_sent);
  append_log(
      fmt::format("Сохранено: {} и {}", core::path_display(end->paths.report), core::path_display(end->paths.reject)));
  announce_run_end(end->paths.report, end->sent, end->not_sent);
}

void OstrelApp::finish_avito(AvitoFinished finished) {
  running = false;
  if (finished.error) last_error = *finished.error;
  if (finished.error && finished.records.empty() && finished.keys.empty()) return;

  const std::vector<core::AvitoRecord>& records = finished.records;
  const uint64_t sent = sent_count(records);
  const uint64_t not_sent = records.size() - sent;
  // A seller the ledger already knew was skipped, not failed.
  const auto skipped =
      static_cast<uint64_t>(std::count_if(records.begin(), records.end(), [](const core::AvitoRecord& r) {
        return !r.sent && r.comment == core::kAlreadyWrittenComment;
      }));
  take_run_records(records.size(), sent, skipped);

  // The loop saved each seller as it wrote; adding the run's keys again only mends a save it lost.
  // A ledger that cannot be read now is not replaced by this run's sellers alone: they are named.
  if (auto ledger = core::ContactedLedger::read(app_files::avito_ledger_path(data_dir)); ledger.ok()) {
    ledger->extend_and_save(std::move(finished.keys));
    avito_contacted_count = ledger->keys.size();
  } else if (!finished.keys.empty()) {
    std::string keys;
    for (const std::string& key : finished.keys) keys += (keys.empty() ? "" : ", ") + key;
    const std::string said =
        fmt::format("Авито: журнал «уже писали» {} не читается ({}), продавцы этого запуска в него не добавлены: {}",
                    core::path_display(app_files::avito_ledger_path(data_dir)), ledger.error().display(), keys);
    append_log(said);
    last_error = said;
  }

  const core::SystemTime at = now();
  const RunOutputPaths paths = end_of_run_paths(data_dir, RunKind::Avito, end_of_run_stamp(at));
  last_report_path = paths.report;
  if (const core::Status st = core::write_avito_report_xlsx(paths.report, records, at); !st.ok())
    last_error = "Отчёт XLSX: " + st.error().display();
  (void)core::write_avito_reject_list(paths.reject, records);

  push_history(paths.report, records.size(), sent, not_sent);
  append_log(fmt::format("Авито: отправлено {}. Отчёт: {}", sent, core::path_display(paths.report)));
  announce_run_end(paths.report, sent, not_sent);
}

void OstrelApp::finish_email(EmailFinished finished) {
  const std::vector<core::DeliveryRecord>& records = finished.records;
  const auto end = end_delivery_run(email_running, email_status, finished.error, records, RunKind::Email);
  if (!end) return;

  // A letter the server never confirmed may have arrived: the retry leaves it out, and the
  // user who wants it sent again adds the address himself.
  failed_emails.clear();
  for (const core::DeliveryRecord& r : records)
    if (!r.sent && !r.comment.starts_with(email_send::kUnconfirmedNote)) failed_emails.push_back(r.phone);

  (void)app_files::push_history_entry(
      app_files::email_history_path(data_dir),
      app_files::make_history_entry(end->at, app_files::kEmailHistoryLabel, records.size(), end->sent, end->not_sent,
                                    end->paths.report));
  append_log(fmt::format("Сохранено: {}", core::path_display(end->paths.report)));
  announce_run_end(end->paths.report, end->sent, end->not_sent);
}

void OstrelApp::push_history(const std::filesystem::path& report_path, uint64_t total, uint64_t sent, uint64_t failed) {
  (void)app_files::push_history_entry(
      app_files::history_path(data_dir),
      app_files::make_history_entry(now(), app_files::history_channel_label(messenger_kind(messenger)), total, sent,
                                    failed, report_path));
}

void OstrelApp::notify_finished(uint64_t sent, uint64_t not_sent) {
  const std::string body =
      not_sent == 0 ? fmt::format("Доставлено: {}", sent) : fmt::format("Доставлено: {} · ошибок: {}", sent, not_sent);
  // The notification service may take its time: never on the UI thread.
  (void)services_.threads->spawn([shell = services_.shell,
                                  title = fmt::format("{} — рассылка завершена", core::kAppName),
                                  body] { shell->notify(title, body); });
}

}  // namespace ostrel::gui::app
