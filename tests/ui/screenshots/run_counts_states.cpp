// The figures of a finished run wherever they are shown (the bars at the smallest, the default
// and a wide window, the history), and the dialogs in front of one another.
#include <imgui.h>

#include <string>

#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "support/app/run_figures.h"
#include "ui/main_window/main_window.h"
#include "ui/screenshots/clicking_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::OstrelApp;

// 47 recipients: 38 delivered, 2 failed, 1 may have gone, 3 not reached (the daily limit) and 3
// left out (the exclusion file, a repeat).
void every_figure(OstrelApp& app) {
  list_phones(app, 47);
  app.progress_total = app.progress_current = 47;
  app.progress_sent = 38;
  app.progress_failed = 2;
  app.progress_unconfirmed = 1;
  app.progress_not_reached = 3;
  app.progress_skipped = 3;
  app.failed_phones.assign(app.phones.begin(), app.phones.begin() + 5);
  app.failed_phones_not_reached = 3;  // the retry sends to the 2 failed and the 3 not reached
}

// 47 recipients: 44 delivered, 2 failed, 1 may have gone.
void unconfirmed(OstrelApp& app) {
  list_phones(app, 47);
  set_messenger_figures(app, 44, 2, 1, 0);
  app.failed_phones.assign(app.phones.begin(), app.phones.begin() + 2);
}

// A campaign of 47 letters: 2 failed, 1 the server never confirmed.
void email_failures(OstrelApp& app) {
  list_campaign(app, 47, "smtp.example.org");
  set_email_figures(app, 47, 2, 1, 0);
  app.failed_emails = {"client1@example.com", "client2@example.com"};
}

// A run stopped at the first of 12,345 recipients, which failed: the track shows the one handled.
void stopped_at_first(OstrelApp& app) {
  list_phones(app, 12345);
  set_messenger_figures(app, 0, 1, 0, 12344);
}

// History entries with figures of their own, one whose report was never written and asked for.
void history_with_figures(OstrelApp& app) {
  const auto file = gui::app_files::history_path(app.data_dir);
  gui::app_files::HistoryEntry older{"15.06.2025 12:10", "Telegram", 30, 30, 0, "/tmp/Рассылка_15_06_2025_12_10.xlsx"};
  gui::app_files::HistoryEntry newest{"16.06.2025 09:15", "WhatsApp", 47, 38, 2, ""};
  newest.unconfirmed = 1;
  newest.not_reached = 3;
  newest.skipped = 3;
  (void)gui::app_files::push_history_entry(file, older);
  (void)gui::app_files::push_history_entry(file, newest);
  app.show_history = true;
}

// The history window open, then the reports window opened over it from the top bar.
void reports_over_history(OstrelApp& app, const gui::app::UiContext& ui) {
  if (ImGui::GetFrameCount() == 3) app.show_reports = true;
  gui::ui::draw_frame(app, ui);
}

const bool kStates[] = {
    add_at_three_sizes("counts_after_run_every_figure", every_figure),
    add_at_three_sizes("counts_after_run_unconfirmed", unconfirmed),
    add_at_three_sizes("counts_email_after_run", email_failures),
    add_at_three_sizes("counts_after_stopped_run", stopped_at_first),
    // "Отчёт" pressed on the newest entry, whose report was never written.
    add_state(clicking("counts_history_figures", history_with_figures, "Отчёт")),
    add_state({.name = "counts_reports_over_history",
               .prepare =
                   [](OstrelApp& app) {
                     app.show_history = true;
                     app.last_report_path = app.data_dir / "Reports" / "Рассылка_16_06_2025_09_15.xlsx";
                   },
               .draw = reports_over_history}),
};

}  // namespace
}  // namespace ostrel::test::screenshots
