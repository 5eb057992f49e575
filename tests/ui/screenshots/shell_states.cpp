// The window shell in each section, and the messengers status bar idle, during a run and
// after it.
#include "app/ostrel_app.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::RecipientStatus;
using gui::app::Section;

// Nothing from the start-up jobs: the driver's state is set by each picture.
void quiet(gui::app::OstrelApp& app) {
  app.driver_rx.reset();
  app.driver_status.clear();
  // Cleared here, so shell_banner sets its own update afterwards.
  app.update_available.reset();
}

void ten_phones(gui::app::OstrelApp& app) {
  std::vector<std::string> phones;
  // Gives ten 12-digit numbers, +79001234500 to +79001234509.
  for (int i = 0; i < 10; ++i) phones.push_back("+7900123450" + std::to_string(i));
  app.set_phones(std::move(phones));
  app.message = "Здравствуйте! ❤️ Ждём вас в новом магазине.";
  // Set after quiet() has cleared the status, so each state calls quiet() first; the other order
  // would wipe this line.
  app.driver_status = "Локальный chromedriver запущен (порт 9515)";
}

void section(gui::app::OstrelApp& app, Section s) {
  quiet(app);
  app.section = s;
}

OSTREL_SCREENSHOT_STATE("shell_messengers_idle", [](gui::app::OstrelApp& app) {
  quiet(app);
  ten_phones(app);
});

OSTREL_SCREENSHOT_STATE("shell_messengers_running", [](gui::app::OstrelApp& app) {
  quiet(app);
  ten_phones(app);
  // Recipients 0 to 3 sent, 4 in progress, 5 to 9 pending, matching 4 of 10 done.
  for (size_t i = 0; i < app.phone_status.size(); ++i)
    app.phone_status[i] = i < 4    ? RecipientStatus::Sent
                          : i == 4 ? RecipientStatus::InProgress
                                   : RecipientStatus::Pending;
  app.progress_current = 4;
  app.progress_total = 10;
  app.progress_sent = 4;
  app.random_pause = true;
  app.running = true;
});

OSTREL_SCREENSHOT_STATE("shell_messengers_done", [](gui::app::OstrelApp& app) {
  quiet(app);
  ten_phones(app);
  for (size_t i = 0; i < app.phone_status.size(); ++i)
    app.phone_status[i] = i < 7 ? RecipientStatus::Sent : i < 9 ? RecipientStatus::Failed : RecipientStatus::Pending;
  app.failed_phones.assign(app.phones.begin() + 7, app.phones.begin() + 9);
  app.progress_current = 9;
  app.progress_total = 10;
  app.progress_sent = 7;
  app.progress_failed = 2;
});

OSTREL_SCREENSHOT_STATE("shell_collapsed", [](gui::app::OstrelApp& app) {
  quiet(app);
  ten_phones(app);
  app.sidebar_collapsed = true;
  app.section = Section::Websites;
});

OSTREL_SCREENSHOT_STATE("shell_banner", [](gui::app::OstrelApp& app) {
  quiet(app);
  app.update_available.emplace();
  app.update_available->version = "0.2.0";
  app.update_available->url = "https://example.org/velisto-0.2.0.zip";
  // Start set two hours after the app's own clock.
  app.scheduled_start = app.now() + std::chrono::hours(2);
});

// No phones or message here: section() only quiets the app and picks the section.
OSTREL_SCREENSHOT_STATE("shell_email", [](gui::app::OstrelApp& app) { section(app, Section::Email); });
OSTREL_SCREENSHOT_STATE("shell_websites", [](gui::app::OstrelApp& app) { section(app, Section::Websites); });
OSTREL_SCREENSHOT_STATE("shell_autoresponder", [](gui::app::OstrelApp& app) { section(app, Section::Autoresponder); });
OSTREL_SCREENSHOT_STATE("shell_settings", [](gui::app::OstrelApp& app) { section(app, Section::Settings); });

}  // namespace
}  // namespace ostrel::test::screenshots
