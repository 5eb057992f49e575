// The dialog windows of the host over the page background: journal, reports, error
// details, history, the settings window on each tab, the settings page and the SMTP
// settings.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "ui/kit/palette.h"
#include "ui/screenshots/screenshot_states.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::test::screenshots {
namespace {

namespace windows = gui::ui::windows;

// Draws a window that fills the viewport in the page colour with 40-point padding. When
// settings_page is true, the settings page is drawn inside it.
void page_background(gui::app::OstrelApp& app, bool settings_page) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, gui::ui::palette::kPage);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(40, 40));
  // The page has no frame of its own: only the dialogs over it do.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  if (settings_page) windows::settings_page(app);
  ImGui::End();
  // The pops match the three style variables and the one colour pushed above.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// The background is drawn first and the host's dialog windows after it, so the dialogs appear over
// the page.
void dialogs(gui::app::OstrelApp& app, const gui::app::UiContext& ui) {
  page_background(app, false);
  windows::show(app, ui);
}

// The settings-page state draws only the page, with the settings inside it, and no dialogs.
void settings_page(gui::app::OstrelApp& app, const gui::app::UiContext&) { page_background(app, true); }

// The SMTP form scrolled to its end, where the test row and its result are.
void smtp_form_at_end(gui::app::OstrelApp& app, const gui::app::UiContext& ui) {
  // Finds the SMTP form's child window by its "parent/child" name and asks it to scroll far past
  // any content height; the toolkit limits the scroll to the end. On the first frame the child
  // window does not exist yet, so the scroll takes effect from the next frame.
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(window->Name).starts_with("smtp_settings_win/smtp_form")) ImGui::SetScrollY(window, 100000.0f);
  dialogs(app, ui);
}

// The journal gets 52 lines: one start line, two lines for each of 24 numbers (79001234501 to
// 79001234524), then a pause and two e-mail results. Every fourth number (4, 8, …, 24) is a
// refusal, which makes 6 refusals.
void fill_journal(gui::app::OstrelApp& app) {
  app.show_journal = true;
  app.journal.push_back("▶ Запуск рассылки…");
  for (int i = 1; i <= 24; ++i) {
    app.journal.push_back("[" + std::to_string(i) + "/24] 7900123" + std::to_string(4500 + i));
    app.journal.push_back(i % 4 == 0 ? "Отказ 7900123" + std::to_string(4500 + i) + ": номер не в WhatsApp"
                                     : "Отправлено 7900123" + std::to_string(4500 + i));
  }
  app.journal.push_back("Пауза 12 сек");
  app.journal.push_back("✓ Отправлено anna@example.com");
  app.journal.push_back("✗ Отказ boris@example.com — 550 mailbox unavailable");
}

// The three entries are written to the history file under the app's data folder, not into app
// memory. The window then shows what is stored there, and the save results are deliberately
// ignored.
void fill_history(gui::app::OstrelApp& app) {
  const auto file = gui::app_files::history_path(app.data_dir);
  (void)gui::app_files::push_history_entry(
      file, {"12.06.2025 18:05", "Max", 40, 37, 3, "/tmp/Рассылка_12_06_2025_18_05.xlsx"});
  (void)gui::app_files::push_history_entry(
      file, {"13.06.2025 09:40", "Telegram", 12, 12, 0, "/tmp/Рассылка_13_06_2025_09_40.xlsx"});
  (void)gui::app_files::push_history_entry(
      file, {"14.06.2025 10:30", "WhatsApp", 250, 231, 19, "/tmp/Рассылка_14_06_2025_10_30.xlsx"});
  app.show_history = true;
}

// Fills every SMTP field plus the unsubscribe option, then opens the SMTP settings window.
void fill_smtp(gui::app::OstrelApp& app) {
  auto& c = app.config;
  c.smtp_host = "smtp.yandex.ru";
  c.smtp_port = 465;
  c.smtp_encryption = "ssl";
  c.smtp_username = "shop@yandex.ru";
  c.smtp_password = "app-password-16ch";
  c.smtp_from_email = "shop@yandex.ru";
  c.smtp_from_name = "Магазин «Весна»";
  c.email_unsubscribe = true;
  c.email_unsubscribe_text = "Отписаться: unsubscribe@shop.ru";
  app.show_smtp_settings = true;
}

}  // namespace
}  // namespace ostrel::test::screenshots

using ostrel::gui::app::OstrelApp;
using ostrel::gui::app::Outcome;
using ostrel::gui::app::SettingsTab;
using ostrel::test::screenshots::dialogs;

// Each page pairs a name, a function that sets the app up and a function that draws the frame. The
// "_empty" variants only open the window.
OSTREL_SCREENSHOT_PAGE("journal_window", ostrel::test::screenshots::fill_journal, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "journal_window_empty", [](OstrelApp& app) { app.show_journal = true; }, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "reports_window",
    [](OstrelApp& app) {
      app.show_reports = true;
      app.last_report_path = app.data_dir / "Reports" / "Рассылка_14_06_2025_10_30.xlsx";
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "reports_window_empty", [](OstrelApp& app) { app.show_reports = true; }, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "error_window",
    [](OstrelApp& app) {
      app.show_error_details = true;
      // The error text contains a line break, so the details window shows a long two-line message.
      app.last_error =
          "Не удалось запустить WebDriver: session not created: This version of ChromeDriver only supports Chrome "
          "version 114\nCurrent browser version is 156.0.8078.149 with binary path /usr/bin/chromium";
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE("history_window", ostrel::test::screenshots::fill_history, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "history_window_empty", [](OstrelApp& app) { app.show_history = true; }, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "history_window_report_gone",
    [](OstrelApp& app) {
      ostrel::test::screenshots::fill_history(app);
      // Marks the report of the second history entry as gone.
      app.history_report_gone = "/tmp/Рассылка_13_06_2025_09_40.xlsx";
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "settings_window_broadcast", [](OstrelApp& app) { app.show_settings = true; }, dialogs)
OSTREL_SCREENSHOT_PAGE(
    "settings_window_connection",
    [](OstrelApp& app) {
      app.show_settings = true;
      // The Connection tab gets a proxy and an enabled exclusions file, so its fields are not
      // empty.
      app.settings_tab = SettingsTab::Connection;
      app.proxy = "10.0.0.1:3128";
      app.exclusions_enabled = true;
      app.exclusions_path = "/home/user/исключения.txt";
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "settings_window_general",
    [](OstrelApp& app) {
      app.show_settings = true;
      app.settings_tab = SettingsTab::General;
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "settings_page", [](OstrelApp&) {}, ostrel::test::screenshots::settings_page)
OSTREL_SCREENSHOT_PAGE(
    "smtp_settings_window",
    [](OstrelApp& app) {
      ostrel::test::screenshots::fill_smtp(app);
      // Same failure as the next page, but drawn at the top of the form. The next page scrolls to
      // the test row instead.
      app.smtp_test_result = Outcome::failure("SMTP: вход отклонён: 535 5.7.8 Error: authentication failed");
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "smtp_settings_window_failed_test",
    [](OstrelApp& app) {
      ostrel::test::screenshots::fill_smtp(app);
      app.smtp_test_result = Outcome::failure("SMTP: вход отклонён: 535 5.7.8 Error: authentication failed");
    },
    ostrel::test::screenshots::smtp_form_at_end)
OSTREL_SCREENSHOT_PAGE(
    "smtp_settings_window_two_line_failure",
    [](OstrelApp& app) {
      ostrel::test::screenshots::fill_smtp(app);
      // The failure text has a line break, so the result takes two lines.
      app.smtp_test_result =
          Outcome::failure("SMTP: вход отклонён\n535 5.7.8 Error: authentication failed: Invalid user or password");
    },
    dialogs)
OSTREL_SCREENSHOT_PAGE(
    "smtp_settings_window_sent",
    [](OstrelApp& app) {
      ostrel::test::screenshots::fill_smtp(app);
      // A successful test, shown with the form scrolled to its end.
      app.smtp_test_result = Outcome::success();
    },
    ostrel::test::screenshots::smtp_form_at_end)
