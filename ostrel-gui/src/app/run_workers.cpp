#include "app/run_workers.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

#include "app/worker_sinks.h"
#include "core/utf8.h"
#include "driver_manager/address_rules.h"

namespace ostrel::gui::app {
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

// The hand-off of a worker whose body returns its final message: on its thread the body, or
// the failure made from what it threw; without a thread, the failure made from the reason.
template <class Msg, class Job, class Body, class Failed>
WorkerHandoff one_final_handoff(Job job, std::shared_ptr<RunEngines> engines, Body body, Failed failed) {
  using Final = std::invoke_result_t<Failed, std::string>;
  core::Sender<Msg> tx = job.tx;
  return WorkerHandoff{[job = std::move(job), engines = std::move(engines), body = std::move(body), failed]() mutable {
                         std::optional<Final> final;
                         try {
                           final.emplace(body(job, *engines));
                         } catch (...) {
                           final.emplace(failed(thrown_text()));
                         }
                         (void)job.tx.send(Msg{std::move(*final)});
                         job.ui.request_repaint();
                       },
                       [tx = std::move(tx), failed](std::string why) { (void)tx.send(Msg{failed(std::move(why))}); }};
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

// The driver step of a browser run: its journal prefix, whether /status is reported, and the
// run's failure text around the provisioning error.
struct DriverStep {
  const char* log_prefix;
  bool report_status;
  const char* failed;
};

// The broadcast reports /status; the Avito run asks it only to wake the driver.
constexpr DriverStep kBroadcastDriver{"[перед рассылкой] ", true, kBroadcastDriverFailed};
constexpr DriverStep kAvitoDriver{"[драйвер] ", false, kAvitoDriverFailed};

// A messenger or Avito worker: the driver prepared, then the engine's run as its final message.
template <class Final, class Params, class Run>
WorkerHandoff browser_worker(BrowserRunJob job, Params params, std::shared_ptr<RunEngines> engines, DriverStep driver,
                             Run run) {
  return one_final_handoff<UiMsg>(
      std::move(job), std::move(engines),
      [params = std::move(params), driver, run](const BrowserRunJob& job, RunEngines& engines) -> Final {
        if (auto failure = prepare_local_driver(job, params.webdriver_url, params.use_firefox, driver.log_prefix,
                                                driver.report_status, engines))
          return Final::failed(fmt::format(fmt::runtime(driver.failed), *failure));
        return finished_message((engines.*run)(make_journal_sink(job.tx, job.ui), params, *job.stop, *job.pause,
                                               job.data_dir, job.run_stamp));
      },
      Final::failed);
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

WorkerHandoff broadcast_worker(BrowserRunJob job, automation::BroadcastParams params,
                               std::shared_ptr<RunEngines> engines) {
  return browser_worker<UiMsg::Finished>(std::move(job), std::move(params), std::move(engines), kBroadcastDriver,
                                         &RunEngines::run_broadcast);
}

WorkerHandoff avito_worker(BrowserRunJob job, automation::AvitoParams params, std::shared_ptr<RunEngines> engines) {
  return browser_worker<UiMsg::AvitoFinished>(std::move(job), std::move(params), std::move(engines), kAvitoDriver,
                                              &RunEngines::run_avito);
}

WorkerHandoff email_worker(EmailRunJob job, email_send::EmailParams params, std::shared_ptr<RunEngines> engines) {
  return one_final_handoff<EmailMsg>(
      std::move(job), std::move(engines),
      [params = std::move(params)](const EmailRunJob& job, RunEngines& engines) -> EmailMsg::Finished {
        const email_send::EmailEventSink sink = make_email_event_sink(job.tx, job.ui);
        return EmailMsg::Finished::of(
            engines.run_email_campaign(sink, params, *job.stop, *job.pause, job.data_dir, job.run_stamp));
      },
      EmailMsg::Finished::failed);
}

WorkerHandoff smtp_test_worker(SmtpTestJob job, std::shared_ptr<RunEngines> engines) {
  return one_final_handoff<EmailMsg>(
      std::move(job), std::move(engines),
      [](const SmtpTestJob& job, RunEngines& engines) -> EmailMsg::SmtpTestResult {
        const core::Status sent = engines.smtp_test(job.account, job.to, job.subject, job.html, job.date);
        return {sent.ok() ? Outcome::success() : Outcome::failure(sent.error().display())};
      },
      [](std::string text) { return EmailMsg::SmtpTestResult{Outcome::failure(std::move(text))}; });
}

}  // namespace ostrel::gui::app
