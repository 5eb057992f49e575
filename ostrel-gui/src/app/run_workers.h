// The bodies of the run worker threads. Each owns everything it uses (moved in at launch),
// talks to the UI only through its channel and repaint requests, and ends after exactly one
// final message, also when something inside throws.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/messages.h"
#include "app/run_engines.h"
#include "app/shared_flag.h"
#include "app/ui_context.h"
#include "automation/run_loops.h"
#include "automation/run_params.h"
#include "core/channel.h"
#include "email_send/email_params.h"
#include "email_send/smtp_config.h"

namespace ostrel::gui::app {

// A worker for OstrelApp::start_worker: the job for its thread, and what ends the run with
// one final message when no thread can be had.
struct WorkerHandoff {
  std::function<void()> job;
  std::function<void(std::string)> refused;
};

// What every run worker owns besides its parameters.
template <class Msg>
struct RunJob {
  core::Sender<Msg> tx;
  UiContext ui;
  std::filesystem::path data_dir;
  SharedFlag stop;
  SharedFlag pause;
  std::string run_stamp;
};

// A messenger or Avito worker also provisions the driver when that is on.
struct BrowserRunJob : RunJob<UiMsg> {
  bool auto_manage_webdriver = false;
};

using EmailRunJob = RunJob<EmailMsg>;

struct SmtpTestJob {
  core::Sender<EmailMsg> tx;
  UiContext ui;
  email_send::SmtpConfig account;
  std::string to;
  std::string subject;
  std::string html;
  core::SystemTime date;  // the letter's Date, from the application's clock
};

// An engine's result as the final message of its worker: the records it brings and, when
// the run broke off, the error's display text.
UiMsg::Finished finished_message(automation::BroadcastResult run);
UiMsg::AvitoFinished finished_message(automation::AvitoRunResult run);

// The workers. Each hand-off's job ends with exactly one final message, also when something
// inside throws; when no thread can be had, the same final message carries the reason.
// Provisioning and /status on local URLs, then the engine; one UiMsg::Finished.
WorkerHandoff broadcast_worker(BrowserRunJob job, automation::BroadcastParams params,
                               std::shared_ptr<RunEngines> engines);
// As the broadcast worker with its own driver prefix and a silent /status; one UiMsg::AvitoFinished.
WorkerHandoff avito_worker(BrowserRunJob job, automation::AvitoParams params, std::shared_ptr<RunEngines> engines);
// The campaign; one EmailMsg::Finished.
WorkerHandoff email_worker(EmailRunJob job, email_send::EmailParams params, std::shared_ptr<RunEngines> engines);
// The test letter; one EmailMsg::SmtpTestResult.
WorkerHandoff smtp_test_worker(SmtpTestJob job, std::shared_ptr<RunEngines> engines);

}  // namespace ostrel::gui::app
