// The per-frame update: channels, delayed starts, the one-time jobs and the journal.
#include <chrono>
#include <new>
#include <type_traits>

#include "app/journal.h"
#include "app/ostrel_app.h"
#include "app/run_start.h"

#include "app/background_jobs.h"
#include "core/channel.h"
#include "core/file_io.h"
#include "core/logging.h"
#include "core/overloaded.h"

namespace ostrel::gui::app {
namespace {

using core::Overloaded;

constexpr std::chrono::milliseconds kFrameInterval{250};
constexpr const char* kWarningOvertaken =
    "Предупреждение перед рассылкой закрыто: отложенный старт уже запустил рассылку по этому списку, второй раз "
    "она не пойдёт.";
constexpr const char* kOutOfMemoryInFrame =
    "Не хватило памяти — последнее действие не выполнено. Закройте другие программы и повторите.";

}  // namespace

// The theme is applied outside the try, so it holds even for a lost frame; messages come before
// timers and drawing so each frame shows the newest state.
void OstrelApp::update(const UiContext& ui, FrameView& view) {
  view.apply_theme();
  try {
    pump(ui);
    tick(ui);
    view.draw(*this, ui);
  } catch (const std::bad_alloc&) {
    // The frame is given up; the state, and what the user typed, stay for the next one.
    view.recover();
    last_error = kOutOfMemoryInFrame;
  }
  // At least four frames a second, so delayed starts fire on time without input.
  ui.request_repaint_after(kFrameInterval);
}

void OstrelApp::pump(const UiContext& ui) {
  // Each UI message asks for a repaint; e-mail messages below do not.
  while (auto msg = ui_rx.try_recv()) {
    handle(std::move(*msg), ui);
    ui.request_repaint();
  }
  while (auto msg = email_rx.try_recv()) handle(std::move(*msg));
  if (driver_rx) {
    // Everything waiting is taken first, so lines sent with the final message are kept.
    std::vector<DriverSetupMsg> batch = driver_rx->drain();
    bool ended = false;
    for (DriverSetupMsg& msg : batch) {
      // Any message other than Log ends the setup, so the channel is dropped after the batch; a
      // batch of logs only keeps it open.
      ended = ended || !std::holds_alternative<DriverSetupMsg::Log>(msg.value);
      handle(std::move(msg));
      ui.request_repaint();
    }
    if (ended) driver_rx.reset();
  }
  if (update_rx) {
    // Only one result is taken, then the receiver is dropped, so the check is read once.
    if (auto result = update_rx->try_recv()) {
      update_available = std::move(*result);
      update_rx.reset();
    }
  }
}

void OstrelApp::tick(const UiContext& ui) {
  // Fires only while no broadcast runs; scheduled_start is reset first, so a start that fails is
  // not tried again every frame.
  if (!running && scheduled_start && now() >= *scheduled_start) {
    scheduled_start.reset();
    append_log("⏰ Отложенный старт — запуск рассылки.");
    start_broadcast(ui);
    // A press whose risk warning is still open would send the same list again once confirmed.
    if (running && show_ban_warning) {
      show_ban_warning = false;
      append_log(kWarningOvertaken);
    }
  }
  // Same rule for e-mail: the schedule is cleared before starting, so it fires at most once.
  if (!email_running && scheduled_email_start && now() >= *scheduled_email_start) {
    scheduled_email_start.reset();
    append_log("⏰ Отложенный старт email — запуск рассылки.");
    start_email_campaign(ui);
  }
  // The retry control stands for the line's rest while no run takes it: a retry whose risk
  // warning was closed, or whose start was refused, offers it again.
  if (!running && !show_ban_warning && failed_phones.empty() && broadcast_line_ && !broadcast_in_line_)
    offer_rest(core::RunKind::Broadcast);
  // Both calls guard themselves with their started flags, so calling them every frame starts each
  // job at most once.
  start_driver_bootstrap(ui);
  maybe_check_updates(ui);
}

void OstrelApp::start_driver_bootstrap(const UiContext& ui) {
  if (!config.auto_manage_webdriver || driver_bootstrap_started) return;
  // Set before the job starts, so a failing bootstrap is not launched again.
  driver_bootstrap_started = true;
  driver_status = "Проверка WebDriver…";
  auto [tx, rx] = core::make_channel<DriverSetupMsg>();
  // The app keeps the receiver and the job gets the sender, so pump reads what the job sends.
  driver_rx = std::move(rx);
  services_.jobs->start_driver_bootstrap(std::move(tx), data_dir, config.webdriver_url, use_chrome, ui);
  ui.request_repaint();
}

void OstrelApp::maybe_check_updates(const UiContext& ui) {
  if (update_check_started || !config.check_updates) return;
  update_check_started = true;
  auto [tx, rx] = core::make_channel<UpdateCheckResult>();
  update_rx = std::move(rx);
  services_.jobs->start_update_check(std::move(tx), config.server_url, ui);
}

void OstrelApp::handle(UiMsg msg, const UiContext&) {
  std::visit(Overloaded{
                 [this](UiMsg::Log& log) {
                   // Counters are updated from the line before it reaches the journal, where it
                   // may also change a phone's status.
                   take_run_line(log.text);
                   append_log(std::move(log.text));
                 },
                 [this](UiMsg::Finished& finished) { finish_broadcast(std::move(finished)); },
                 [this](UiMsg::AvitoFinished& finished) { finish_avito(std::move(finished)); },
             },
             msg.value);
}

void OstrelApp::handle(EmailMsg msg) {
  std::visit(Overloaded{
                 [this](EmailMsg::Status& status) {
                   // Indexes are bounds-checked because either list may differ in size from the
                   // worker's items.
                   if (status.index < email_status.size()) email_status[status.index] = status.status;
                   if (status.index < email_run_status_.size()) email_run_status_[status.index] = status.status;
                   // The first sent letter cancels the pending delayed e-mail start.
                   if (status.status == RecipientStatus::Sent) cancel_delayed_start(*this, email_delayed_start(*this));
                   // Progress is recounted from scratch on each status: Sent and Failed count as
                   // done. Example: Sent, Failed, Pending give 2.
                   uint64_t done = 0;
                   for (const RecipientStatus s : email_run_status_)
                     done += s == RecipientStatus::Sent || s == RecipientStatus::Failed ? 1 : 0;
                   email_progress_done = done;
                 },
                 [this](EmailMsg::Log& log) { append_log(std::move(log.text)); },
                 [this](EmailMsg::Finished& finished) { finish_email(std::move(finished)); },
                 [this](EmailMsg::SmtpTestResult& result) {
                   smtp_test_running = false;
                   smtp_test_result = std::move(result.outcome);
                 },
             },
             msg.value);
}

void OstrelApp::handle(DriverSetupMsg msg) {
  std::visit(Overloaded{
                 [this](DriverSetupMsg::Ready& ready) {
                   if (ready.process) {
                     // The launched driver's process handle is kept on the app.
                     driver_child = std::move(ready.process);
                     driver_status = "Локальный chromedriver/geckodriver запущен приложением.";
                   } else {
                     driver_status = "Драйвер уже слушает порт или используется удалённый URL.";
                   }
                 },
                 [this](DriverSetupMsg::Failed& failed) {
                   driver_status = "Авто-драйвер: " + failed.text;
                   core::log_warn("driver", "{}", driver_status);
                   append_log("[драйвер] " + driver_status);
                 },
                 [this](DriverSetupMsg::Log& log) { append_log("[драйвер] " + log.text); },
             },
             msg.value);
}

void OstrelApp::take_run_line(std::string_view line) {
  // A progress line sets current and total, an outcome line bumps one counter, and one line may do
  // both.
  if (const auto progress = journal_progress(line)) {
    progress_current = progress->current;
    progress_total = progress->total;
  }
  if (const auto outcome = journal_outcome(line)) {
    switch (*outcome) {
      case JournalOutcome::Sent:
        ++progress_sent;
        // The first sent message cancels a pending delayed broadcast start.
        cancel_delayed_start(*this, broadcast_delayed_start(*this));
        break;
      case JournalOutcome::Failed:
        ++progress_failed;
        break;
      case JournalOutcome::Skipped:
        ++progress_skipped;
        break;
    }
  }
}

void OstrelApp::append_log(std::string line) {
  // A line naming a recipient updates the first phone whose text equals it exactly; a name not in
  // the list changes nothing.
  if (const auto named = journal_recipient(line)) {
    for (size_t i = 0; i < phones.size(); ++i) {
      if (phones[i] != named->recipient) continue;
      if (i < phone_status.size()) phone_status[i] = named->status;
      break;
    }
  }
  const core::SystemTime at = now();
  (void)core::append_file(journal_file_path(data_dir, at), journal_file_line(at, line));
  journal.push_back(std::move(line));
  // Past kJournalLimit lines, the oldest kJournalTrim are dropped in one erase.
  if (journal.size() > kJournalLimit) journal.erase(journal.begin(), journal.begin() + kJournalTrim);
}

}  // namespace ostrel::gui::app
