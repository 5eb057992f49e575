// The status bars' row in each state it can be in, at the smallest, the default and a wide
// window: after a run with the indicator's failure, during a run, the list cleared after a run
// (no progress column, the retry left), a retry alone, five-digit figures; and a dialog that a
// button brings back from behind another.
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "support/app/run_figures.h"
#include "ui/screenshots/clicking_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::OstrelApp;

void phones(OstrelApp& app) {
  list_phones(app, 47);
  app.driver_status = "Авто-драйвер: chromedriver не скачан (HTTP 404)";
}

void messenger_figures(OstrelApp& app, uint64_t delivered, uint64_t failed, uint64_t unconfirmed,
                       uint64_t not_reached) {
  phones(app);
  set_messenger_figures(app, delivered, failed, unconfirmed, not_reached);
}

// An account without its host: "SMTP не настроен", the reason "Отправить" is disabled.
void campaign(OstrelApp& app) { list_campaign(app, 47, ""); }

void email_figures(OstrelApp& app, uint64_t processed, uint64_t failed, uint64_t unconfirmed, uint64_t not_reached) {
  campaign(app);
  set_email_figures(app, processed, failed, unconfirmed, not_reached);
}

[[maybe_unused]] const bool kStates = [] {
  add_at_three_sizes("row_after_run_driver_error", [](OstrelApp& app) { messenger_figures(app, 38, 2, 1, 3); });
  add_at_three_sizes("row_after_run_five_digits",
                     [](OstrelApp& app) { messenger_figures(app, 24800, 12000, 10500, 88000); });
  // «Очистить всё» after the run: no progress column, the retry stays.
  add_at_three_sizes("row_list_cleared_after_run", [](OstrelApp& app) {
    messenger_figures(app, 38, 2, 1, 3);
    app.clear_phones();
    app.progress_current = app.progress_total = 0;
  });
  add_at_three_sizes("row_retry_alone", [](OstrelApp& app) {
    phones(app);
    app.failed_phones.assign(2, "+79001112233");
  });
  add_at_three_sizes("row_during_run", [](OstrelApp& app) {
    phones(app);
    app.random_pause = true;
    app.config.pause_min = 5;
    app.config.pause_max = 15;
    app.progress_total = 47;
    app.progress_current = 12;
    app.progress_sent = 11;
    app.running = true;
  });
  // An Avito run before its first listing, seen from the messengers section: going, no count.
  add_at_three_sizes("row_during_avito_run", [](OstrelApp& app) {
    phones(app);
    app.progress_total = app.progress_current = 0;
    app.running = true;
  });
  add_at_three_sizes("row_email_after_run_no_account", [](OstrelApp& app) { email_figures(app, 47, 2, 1, 0); });
  add_at_three_sizes("row_email_after_run_five_digits", [](OstrelApp& app) {
    email_figures(app, 24800, 12000, 10500, 88000);
    app.config.smtp_host = "smtp.example.org";
  });
  add_at_three_sizes("row_email_list_cleared_after_run", [](OstrelApp& app) {
    email_figures(app, 47, 2, 1, 0);
    app.clear_emails();
  });
  add_at_three_sizes("row_email_retry_alone", [](OstrelApp& app) {
    campaign(app);
    app.failed_emails = {"client1@example.com", "client2@example.com"};
  });
  add_at_three_sizes("row_email_during_run", [](OstrelApp& app) {
    campaign(app);
    app.config.smtp_host = "smtp.example.org";
    app.email_progress_done = 20;
    app.email_progress_total = 47;
    app.email_running = true;
  });
  // Both windows opened together: the history window in front hides the reports window; its
  // button brings it back.
  add_state(clicking(
      "row_reports_brought_back",
      [](OstrelApp& app) {
        app.last_report_path = app.data_dir / "Reports" / "Рассылка_16_06_2025_09_15.xlsx";
        app.show_reports = true;
        app.show_history = true;
      },
      "Отчёты"));
  return true;
}();

}  // namespace
}  // namespace ostrel::test::screenshots
