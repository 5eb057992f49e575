// The status bars' row in each state it can be in, at the smallest, the default and a wide
// window: after a run with the indicator's failure, during a run, the list cleared after a run
// (no progress column, the retry left), a retry alone, five-digit figures; and a dialog that a
// button brings back from behind another.
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/email_list.h"
#include "ui/screenshots/clicking_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::OstrelApp;
using gui::app::Section;

void phones(OstrelApp& app) {
  std::vector<std::string> list;
  for (int i = 0; i < 47; ++i) list.push_back("+7 (900) 555-" + std::to_string(1000 + i));
  app.set_phones(list);
  app.message = "Здравствуйте! Скидка 25% до воскресенья";
  app.driver_status = "Авто-драйвер: chromedriver не скачан (HTTP 404)";
}

void messenger_figures(OstrelApp& app, uint64_t delivered, uint64_t failed, uint64_t unconfirmed,
                       uint64_t not_reached) {
  phones(app);
  app.progress_sent = delivered;
  app.progress_failed = failed;
  app.progress_unconfirmed = unconfirmed;
  app.progress_not_reached = not_reached;
  app.progress_total = app.progress_current = delivered + failed + unconfirmed + not_reached;
  app.failed_phones.assign(failed + not_reached, "+79001112233");
  app.failed_phones_not_reached = not_reached;
}

// An account without its host: "SMTP не настроен", the reason "Отправить" is disabled.
void campaign(OstrelApp& app) {
  app.section = Section::Email;
  app.config.smtp_host.clear();
  app.config.smtp_username = "news@example.org";
  app.config.smtp_from_email = "news@example.org";
  app.email_subject = "Открытие новой точки";
  app.email_html = "<p>Здравствуйте! Мы открыли новую точку.</p>";
  core::EmailRecipients list;
  for (int i = 0; i < 47; ++i) list.push_back("client" + std::to_string(i + 1) + "@example.com");
  app.set_emails(std::move(list));
}

void email_figures(OstrelApp& app, uint64_t processed, uint64_t failed, uint64_t unconfirmed, uint64_t not_reached) {
  campaign(app);
  app.failed_emails.assign(failed + not_reached, "client1@example.com");
  app.failed_emails_not_reached = not_reached;
  app.email_progress_done = processed;
  app.email_progress_total = processed + not_reached;
  app.email_progress_failed = failed;
  app.email_progress_unconfirmed = unconfirmed;
  app.email_progress_not_reached = not_reached;
}

void at_three_sizes(const std::string& name, const Prepare& prepare) {
  add_state({.name = name + "_smallest", .prepare = prepare, .draw = {}, .width = 900, .height = 640});
  add_state({.name = name, .prepare = prepare, .draw = {}});
  add_state({.name = name + "_wide", .prepare = prepare, .draw = {}, .width = 1400, .height = 820});
}

[[maybe_unused]] const bool kStates = [] {
  at_three_sizes("row_after_run_driver_error", [](OstrelApp& app) { messenger_figures(app, 38, 2, 1, 3); });
  at_three_sizes("row_after_run_five_digits",
                 [](OstrelApp& app) { messenger_figures(app, 24800, 12000, 10500, 88000); });
  // «Очистить всё» after the run: no progress column, the retry stays.
  at_three_sizes("row_list_cleared_after_run", [](OstrelApp& app) {
    messenger_figures(app, 38, 2, 1, 3);
    app.clear_phones();
    app.progress_current = app.progress_total = 0;
  });
  at_three_sizes("row_retry_alone", [](OstrelApp& app) {
    phones(app);
    app.failed_phones.assign(2, "+79001112233");
  });
  at_three_sizes("row_during_run", [](OstrelApp& app) {
    phones(app);
    app.random_pause = true;
    app.config.pause_min = 5;
    app.config.pause_max = 15;
    app.progress_total = 47;
    app.progress_current = 12;
    app.progress_sent = 11;
    app.running = true;
  });
  at_three_sizes("row_email_after_run_no_account", [](OstrelApp& app) { email_figures(app, 47, 2, 1, 0); });
  at_three_sizes("row_email_after_run_five_digits", [](OstrelApp& app) {
    email_figures(app, 24800, 12000, 10500, 88000);
    app.config.smtp_host = "smtp.example.org";
  });
  at_three_sizes("row_email_list_cleared_after_run", [](OstrelApp& app) {
    email_figures(app, 47, 2, 1, 0);
    app.clear_emails();
  });
  at_three_sizes("row_email_retry_alone", [](OstrelApp& app) {
    campaign(app);
    app.failed_emails = {"client1@example.com", "client2@example.com"};
  });
  at_three_sizes("row_email_during_run", [](OstrelApp& app) {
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
