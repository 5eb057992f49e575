#include "app/run_workers.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <optional>

#include "app/worker_sinks.h"
#include "core/utf8.h"
#include "driver_manager/address_rules.h"

namespace ostrel::gui {
namespace {

using namespace std::chrono_literals;

constexpr auto kAfterDriverStart = 800ms;
constexpr size_t kStatusShown = 120;

constexpr const char* kBroadcastDriverFailed =
    "Не удалось запустить WebDriver: {}\n\nОткройте «Дополнительные настройки» и убедитесь, что Chrome установлен, "
    "или снимите галочку «Авто-запуск драйвера» и запустите chromedriver вручную.";
constexpr const char* kAvitoDriverFailed = "Не удалось запустить WebDriver: {}";

// The text of something thrown inside a worker.
std::string thrown_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return fmt::format("Внутренняя ошибка: {}", e.what());
  } catch (...) {
    return "Внутренняя ошибка";
  }
}

// Runs the body and sends its final message, or the failure made from what it threw.
template <class Msg, class Final, class Body, class Failed>
void with_one_final(const core::Sender<Msg>& tx, const UiContext& ui, Body&& body, Failed&& failed) {
  std::optional<Final> final;
  try {
    final.emplace(body());
  } catch (...) {
    final.emplace(failed(thrown_text()));
  }
  (void)tx.send(Msg{std::move(*final)});
  ui.request_repaint();
}

void log_line(const BrowserRunJob& job, std::string line) {
  (void)job.tx.send(UiMsg{UiMsg::Log{std::move(line)}});
  job.ui.request_repaint();
}

// Before a browser run on a local address: provisioning when it is on (then 800 ms for the
// driver to settle) and the driver's /status, reported in the journal only when asked. The
// process a run starts is let go without stopping it: the next run finds its port open.
// The provisioning error's text on failure.
std::optional<std::string> prepare_local_driver(const BrowserRunJob& job, std::string_view url, bool firefox,
                                                std::string prefix, bool report_status, RunEngines& engines) {
  if (!driver_manager::is_local_url(url)) return std::nullopt;
  if (job.auto_manage_webdriver) {
    const driver_manager::DriverLogSink sink = make_driver_log_sink(job.tx, job.ui, std::move(prefix));
    auto started = engines.ensure_driver(job.data_dir, url, firefox, sink);
    if (!started.ok()) return started.error().display();
    engines.pacing().sleep_for(kAfterDriverStart);
  }
  if (!report_status) {
    (void)engines.driver_status(url);
    return std::nullopt;
  }
  log_line(job, "Проверка WebDriver (/status)…");
  auto status = engines.driver_status(url);
  log_line(job, status.ok() ? fmt::format("WebDriver готов: {}", core::first_chars(*status, kStatusShown))
                            : fmt::format("Предупреждение /status: {}", status.error().display()));
  return std::nullopt;
}

}  // namespace

UiMsg::Finished finished_message(automation::BroadcastResult run) {
  std::optional<std::string> error;
  if (run.failure) error = run.failure->display();
  return {std::move(run.records), std::move(error)};
}

UiMsg::AvitoFinished finished_message(automation::AvitoRunResult run) {
  std::optional<std::string> error;
  if (run.failure) error = run.failure->display();
  return {std::move(run.records), std::move(run.new_keys), std::move(error)};
}

void run_broadcast_worker(BrowserRunJob job, automation::BroadcastParams params, RunEngines& engines) {
  with_one_final<UiMsg, UiMsg::Finished>(
      job.tx, job.ui,
      [&]() -> UiMsg::Finished {
        if (auto failure = prepare_local_driver(job, params.webdriver_url, params.use_firefox, "[перед рассылкой] ",
                                                true, engines))
          return UiMsg::Finished::failed(fmt::format(fmt::runtime(kBroadcastDriverFailed), *failure));
        automation::BroadcastResult result = engines.run_broadcast(make_journal_sink(job.tx, job.ui), params, *job.stop,
                                                                   *job.pause, job.data_dir, job.run_stamp);
        return finished_message(std::move(result));
      },
      UiMsg::Finished::failed);
}

void run_avito_worker(BrowserRunJob job, automation::AvitoParams params, RunEngines& engines) {
  with_one_final<UiMsg, UiMsg::AvitoFinished>(
      job.tx, job.ui,
      [&]() -> UiMsg::AvitoFinished {
        // The Avito run asks /status only to wake the driver; its answer is not reported.
        if (auto failure =
                prepare_local_driver(job, params.webdriver_url, params.use_firefox, "[драйвер] ", false, engines))
          return UiMsg::AvitoFinished::failed(fmt::format(fmt::runtime(kAvitoDriverFailed), *failure));
        automation::AvitoResult result = engines.run_avito(make_journal_sink(job.tx, job.ui), params, *job.stop,
                                                           *job.pause, job.data_dir, job.run_stamp);
        return finished_message(std::move(result));
      },
      UiMsg::AvitoFinished::failed);
}

void run_email_worker(EmailRunJob job, RunEngines& engines) {
  with_one_final<EmailMsg, EmailMsg::Finished>(
      job.tx, job.ui,
      [&]() -> EmailMsg::Finished {
        const email_send::EmailEventSink sink = make_email_event_sink(job.tx, job.ui);
        return EmailMsg::Finished::of(
            engines.run_email_campaign(sink, job.params, *job.stop, *job.pause, job.data_dir, job.run_stamp));
      },
      EmailMsg::Finished::failed);
}

void run_smtp_test_worker(SmtpTestJob job, RunEngines& engines) {
  with_one_final<EmailMsg, EmailMsg::SmtpTestResult>(
      job.tx, job.ui,
      [&]() -> EmailMsg::SmtpTestResult {
        const core::Status sent = engines.smtp_test(job.account, job.to, job.subject, job.html, job.date);
        return {sent.ok() ? Outcome::success() : Outcome::failure(sent.error().display())};
      },
      [](std::string text) { return EmailMsg::SmtpTestResult{Outcome::failure(std::move(text))}; });
}

}  // namespace ostrel::gui
