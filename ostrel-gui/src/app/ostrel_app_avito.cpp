// Starting an Avito run: the link and message checks, the risk warning, the parameters from
// the screen and the ledger, and the worker.
#include "app/ostrel_app.h"
#include "app/run_inputs.h"
#include "app/run_output_paths.h"
#include "app/run_start.h"
#include "app/run_workers.h"
#include "app/tally_files.h"
#include "app_files/avito_ledger_reset.h"
#include "core/avito.h"
#include "core/daily.h"
#include "core/unicode_text.h"
#include "driver_manager/address_rules.h"

namespace ostrel::gui::app {

// Checks run in order, cheapest first: a run already going returns with no message, and a blank
// link or message sets last_error before any file is read.
void OstrelApp::request_start_avito(const UiContext& ui) {
  if (running) return;
  if (core::is_blank_unicode(avito_url)) {
    last_error = "Вставьте ссылку на категорию Авито.";
    return;
  }
  if (core::is_blank_unicode(avito_message)) {
    last_error = "Введите текст сообщения.";
    return;
  }
  // Refused before the warning is shown, so the warning is never confirmed in vain.
  if (const auto ledger = avito_ledger_for_run(data_dir); !ledger.ok()) return refuse_run_start(ledger.error());
  // The day's count is read against avito_daily_limit. A failure to read it refuses the start the
  // same way a bad ledger does.
  if (const auto counted = counted_today(data_dir, RunKind::Avito, now(), config.avito_daily_limit); !counted.ok())
    return refuse_run_start(counted.error());
  // With the warning dismissed for good, the start goes straight on; otherwise only the warning
  // flag is raised and nothing starts yet.
  if (config.avito_warning_dismissed) return start_avito(ui);
  show_avito_warning = true;
}

// A refusal is both shown as the last error and kept in the journal, so it outlives the next
// error.
void OstrelApp::refuse_run_start(const core::Error& why) {
  last_error = why.display();
  append_log(why.display());
}

void OstrelApp::start_avito(const UiContext& ui) {
  last_error.reset();
  // The ledger and the day's count are read again here, so this start does not depend on the
  // checks in request_start_avito having just been made.
  auto read_ledger = avito_ledger_for_run(data_dir);
  if (!read_ledger.ok()) return refuse_run_start(read_ledger.error());
  auto sent_today = counted_today(data_dir, RunKind::Avito, now(), config.avito_daily_limit);
  if (!sent_today.ok()) return refuse_run_start(sent_today.error());
  const core::ContactedLedger ledger = std::move(read_ledger).value();
  // The screen's contacted count follows the ledger as read for this run.
  avito_contacted_count = ledger.keys.size();

  automation::AvitoParams params;
  params.webdriver_url = driver_manager::normalize_webdriver_url(config.webdriver_url, !use_chrome);
  params.proxy = run_proxy(proxy_enabled, proxy);
  params.profile_dir = browser_profile_dir(config, data_dir, use_chrome);
  params.category_url = core::trim_unicode(avito_url);
  params.message = avito_message;
  params.contacted = ledger.snapshot();
  params.pause_min_secs = config.avito_pause_min;
  params.pause_max_secs = config.avito_pause_max;
  // The limit is 0 when the switch is off, whatever avito_limit holds (50 by default).
  params.msg_limit = avito_limit_enabled ? avito_limit : 0;
  params.daily_limit = config.avito_daily_limit;
  params.sent_today = *sent_today;
  params.use_firefox = !use_chrome;
  params.random_pause = avito_random_pause;
  params.dedup = avito_dedup;

  BrowserRunJob job = browser_run_job(*this, ui, RunKind::Avito);
  // When the run files cannot be kept, the start stops here, before begin_run touches the run
  // state.
  if (!keep_run_files(*this, RunKind::Avito, job.run_stamp, "", params.msg_limit)) return;
  // The messengers bar shows this run's figures now; the messenger rest stays to retry.
  begin_run(*this, browser_run_state(*this), params.msg_limit);

  start_worker(avito_worker(std::move(job), std::move(params), services_.engines), ui);
}

}  // namespace ostrel::gui::app
