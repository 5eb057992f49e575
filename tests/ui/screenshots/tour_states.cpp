// States that complete the tour of every screen and window: runs in progress in the e-mail
// and websites sections, a dialog over the real main window, the delayed starts, and the
// popups that only a click opens (the delayed start's time field, the emoji picker, the
// e-mail template menu).
#include <chrono>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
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
