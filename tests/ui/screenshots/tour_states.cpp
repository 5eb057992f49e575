// States that complete the tour of every screen and window: runs in progress in the e-mail
// and websites sections, a dialog over the real main window, the delayed starts, and the
// popups that only a click opens (the delayed start's time field, the emoji picker, the
// e-mail template menu); and what the program says of the files it read and of a run it found
// cut off.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/exclusion_texts.h"
#include "app/import_texts.h"
#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "app_files/run_marker.h"
#include "core/fs_path.h"
#include "core/import.h"
#include "core/run_files.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "ui/screenshots/clicking_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::RecipientStatus;
using gui::app::Section;

// Nothing from the start-up jobs, as in every other picture of the main window.
void quiet(gui::app::OstrelApp& app, Section section) {
  app.driver_rx.reset();
  app.driver_status.clear();
  app.update_available.reset();
  app.section = section;
}

void broadcast_ready(gui::app::OstrelApp& app) {
  quiet(app, Section::Messengers);
  app.set_phones({"+7(912)000-11-22", "+7(912)000-11-23", "+7(912)000-11-24", "+7(912)000-11-25", "+7(912)000-11-26",
                  "+7(912)000-11-27"});
  app.message = "Добрый вечер! Завтра в 10:00 открываемся после ремонта 🎉";
  app.driver_status = "Локальный chromedriver запущен (порт 9515)";
}

void broadcast_under_way(gui::app::OstrelApp& app) {
  broadcast_ready(app);
  for (size_t i = 0; i < app.phone_status.size(); ++i)
    app.phone_status[i] = i < 2    ? RecipientStatus::Sent
                          : i == 2 ? RecipientStatus::Failed
                          : i == 3 ? RecipientStatus::InProgress
                                   : RecipientStatus::Pending;
  app.progress_current = 3;
  app.progress_total = 6;
  app.progress_sent = 2;
  app.progress_failed = 1;
  app.running = true;
  app.journal = {"▶ Запуск рассылки…",
                 "[перед рассылкой] Локальный chromedriver запущен (порт 9515)",
                 "[1/6] +7(912)000-11-22",
                 "Отправлено +7(912)000-11-22",
                 "Пауза 7 сек",
                 "[2/6] +7(912)000-11-23",
                 "Отправлено +7(912)000-11-23",
                 "[3/6] +7(912)000-11-24",
                 "Отказ +7(912)000-11-24: номер не в WhatsApp",
                 "[4/6] +7(912)000-11-25"};
  app.show_journal = true;
}

void campaign_ready(gui::app::OstrelApp& app) {
  quiet(app, Section::Email);
  app.config.smtp_host = "smtp.example.org";
  app.config.smtp_username = "news@example.org";
  app.config.smtp_from_email = "news@example.org";
  core::EmailRecipients list;
  for (const char* address : {"olga@example.org", "petr@example.org", "roman@example.org", "sofia@example.org"})
    list.push_back(address);
  app.set_emails(std::move(list));
  app.email_subject = "Новая коллекция уже в продаже";
  app.email_html = "<p>Здравствуйте!</p>\n<p>Новая коллекция уже в магазинах.</p>";
}

void campaign_under_way(gui::app::OstrelApp& app) {
  campaign_ready(app);
  app.email_status = {RecipientStatus::Sent, RecipientStatus::Failed, RecipientStatus::InProgress,
                      RecipientStatus::Pending};
  app.email_progress_done = 2;
  app.email_progress_total = 4;
  app.email_running = true;
}

void avito_under_way(gui::app::OstrelApp& app) {
  quiet(app, Section::Websites);
  app.avito_url = "https://www.avito.ru/kazan/velosipedy";
  app.avito_message = "Добрый день! Велосипед ещё продаётся?";
  app.avito_contacted_count = 3;
  app.running = true;
}

}  // namespace

OSTREL_SCREENSHOT_STATE("tour_journal_over_broadcast", broadcast_under_way)
OSTREL_SCREENSHOT_STATE("tour_broadcast_scheduled", [](gui::app::OstrelApp& app) {
  broadcast_ready(app);
  app.scheduled_start = app.now() + std::chrono::minutes(90);
})
OSTREL_SCREENSHOT_STATE("tour_email_running", campaign_under_way)
OSTREL_SCREENSHOT_STATE("tour_email_scheduled", [](gui::app::OstrelApp& app) {
  campaign_ready(app);
  app.scheduled_email_start = app.now() + std::chrono::minutes(45);
})
OSTREL_SCREENSHOT_STATE("tour_websites_running", avito_under_way)

namespace {
[[maybe_unused]] const bool tour_popups = [] {
  add_state(clicking("tour_delayed_start_popup", broadcast_ready, "Отложить"));
  add_state(clicking("tour_email_delayed_start_popup", campaign_ready, "Отложить"));
  add_state(clicking("tour_emoji_picker", broadcast_ready, "Эмодзи"));
  add_state(clicking("tour_email_template_menu", campaign_ready, "Шаблоны ▾"));
  // The popup over an open dialog, in the smallest window.
  State over_journal = clicking(
      "tour_delayed_start_popup_over_journal",
      [](gui::app::OstrelApp& app) {
        broadcast_ready(app);
        app.journal = {"▶ Запуск рассылки…", "[перед рассылкой] Локальный chromedriver запущен (порт 9515)"};
        app.show_journal = true;
      },
      "Отложить");
  over_journal.width = 900;
  over_journal.height = 640;
  add_state(std::move(over_journal));
  return true;
}();
}  // namespace

}  // namespace ostrel::test::screenshots

// What the program tells of files it read and of runs it found cut off, each text made by the
// program's own code from real files.
namespace ostrel::test::screenshots {
namespace {

// The journal after a list import that left lines unread and a start over a refusers' table.
void journal_of_files(gui::app::OstrelApp& app) {
  broadcast_ready(app);
  const std::filesystem::path list = app.data_dir / "клиенты.txt";
  write_file(list, "+7 912 000-11-22\n8 912 000-11\nИван 7,9E+10\n89120001123 дом 12\n");
  if (auto read = core::read_phone_list_txt(list, false); read.ok()) {
    app.journal.push_back(gui::app::phone_import_line(false, read->numbers.size()));
    if (auto unread = gui::app::phone_import_unread_line(false, *read, list)) app.journal.push_back(*unread);
  }
  const std::filesystem::path refusers = app.data_dir / "отказы.txt";
  write_file(refusers, "Название;ИНН;Телефон\r\nООО Ромашка;9120001124;+7 912 000-11-22\r\nИП Петров;;\r\n");
  if (auto read = core::load_exclusions_file(refusers, false); read.ok()) {
    std::vector<std::string> spared;
    for (const std::string& phone : app.phones)
      if (auto as = core::excluded_as(phone, read->people, false, false)) spared.push_back(*as);
    app.journal.push_back(gui::app::exclusion_journal_line("отказы.txt", *read, spared, false));
  }
  app.show_journal = true;
}

// The start after a broadcast killed before anyone was written to: what a program started over
// that data folder says.
void cut_off_before_anyone(gui::app::OstrelApp& app) {
  broadcast_ready(app);
  const std::filesystem::path data = app.data_dir.parent_path() / "cut";
  write_config(data, quiet_config());
  const std::string stamp = "14_06_2025_10_30_";
  auto files = core::make_run_files(data, core::RunKind::Broadcast, stamp);
  if (!files.ok()) return;
  write_file(files->progress_lines, "");
  gui::app_files::RunMarker marker;
  marker.label = "WhatsApp";
  marker.started = "14.06.2025 10:30";
  marker.total = app.phones.size();
  marker.success_lines = core::path_to_utf8(files->success_lines);
  marker.reject_lines = core::path_to_utf8(files->reject_lines);
  marker.progress_lines = core::path_to_utf8(files->progress_lines);
  marker.written_to = core::path_to_utf8(files->written_to);
  marker.line_runs.emplace();
  if (!gui::app_files::write_run_marker(*gui::app_files::run_marker_path(data, core::RunKind::Broadcast), marker).ok())
    return;
  AppFakes fakes(data);
  const auto started = fakes.create();
  if (started) app.last_error = started->last_error;
}

// The history window of a run cut off before its report, whose list of sends was moved away,
// after its «Отчёт» was pressed.
void history_of_a_cut_off_run(gui::app::OstrelApp& app) {
  quiet(app, Section::Messengers);
  const auto file = gui::app_files::history_path(app.data_dir);
  (void)gui::app_files::push_history_entry(
      file, {"13.06.2025 09:40", "Telegram", 12, 12, 0, "/tmp/Рассылка_13_06_2025_09_40.xlsx"});
  (void)gui::app_files::push_history_entry(
      file, {"14.06.2025 10:30", "WhatsApp", 250, 96, 0,
             core::path_to_utf8(app.data_dir / "Reports" / "Успешно_14_06_2025_10_30_.txt"), 0, 154, 0});
  app.show_history = true;
}

[[maybe_unused]] const bool told_states = [] {
  add_state({"tour_journal_of_imported_and_refusers_files", journal_of_files});
  add_state({"tour_cut_off_before_anyone", cut_off_before_anyone});
  add_state(clicking("tour_history_cut_off_list_gone", history_of_a_cut_off_run, "Отчёт"));
  return true;
}();

}  // namespace
}  // namespace ostrel::test::screenshots
