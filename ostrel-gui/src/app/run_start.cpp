#include "app/run_start.h"

#include "app/run_inputs.h"

namespace ostrel::gui::app {
namespace {

template <class Msg>
RunJob<Msg> run_job(OstrelApp& app, const RunState& state, core::Sender<Msg> tx, const UiContext& ui) {
  return {std::move(tx), ui, app.data_dir, state.stop, state.pause, run_stamp(app.now())};
}

}  // namespace

RunState browser_run_state(OstrelApp& app) {
  return {app.running,        app.stop_flag,      app.pause_flag,       app.progress_current,
          app.progress_total, &app.progress_sent, &app.progress_failed, &app.progress_skipped};
}

RunState email_run_state(OstrelApp& app) {
  return {app.email_running, app.email_stop_flag, app.email_pause_flag, app.email_progress_done,
          app.email_progress_total};
}

void begin_run(OstrelApp& app, const RunState& state, uint64_t total) {
  state.running = true;
  state.stop->store(false);
  state.pause->store(false);
  app.journal.clear();
  state.done = 0;
  state.total = total;
  if (state.sent) *state.sent = 0;
  if (state.failed) *state.failed = 0;
  if (state.skipped) *state.skipped = 0;
}

BrowserRunJob browser_run_job(OstrelApp& app, const UiContext& ui) {
  return BrowserRunJob{run_job(app, browser_run_state(app), app.ui_tx, ui), app.config.auto_manage_webdriver};
}

EmailRunJob email_run_job(OstrelApp& app, const UiContext& ui) {
  return run_job(app, email_run_state(app), app.email_tx, ui);
}

}  // namespace ostrel::gui::app
