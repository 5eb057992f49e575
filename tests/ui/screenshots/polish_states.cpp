// Long texts in the message and letter fields, the chip row at the default and the smallest
// window, and the messengers bar after a run with failures.
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/presentation_switches.h"
#include "core/email_list.h"
#include "support/app_fakes.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

void filled(gui::OstrelApp& app) {
  app.driver_rx.reset();
  app.driver_status.clear();
  app.update_available.reset();
  MapEnvironment environment;
  environment.values["QX_FILL"] = "1";
  gui::apply_presentation_switches(app, environment);
}

const char* const kLongMessage =
    "Здравствуйте! Мы открыли новую точку на Тверской, 18, и в честь открытия до воскресенья дарим скидку 25% "
    "на всё меню по промокоду ОТКРЫТИЕ. 🎉\n"
    "Второй абзац: приходите с друзьями, покажите это сообщение на кассе и получите второй напиток бесплатно.";

// A run of 9 recipients that ended with 7 sent and 2 failed.
void after_run_with_failures(gui::OstrelApp& app) {
  filled(app);
  app.phone_status.assign(app.phones.size(), gui::RecipientStatus::Sent);
  app.failed_phones.clear();
  for (size_t i = 0; i < 2 && i < app.phones.size(); ++i) {
    app.phone_status[i] = gui::RecipientStatus::Failed;
    app.failed_phones.push_back(app.phones[i]);
  }
  app.progress_total = app.phones.size();
  app.progress_current = app.phones.size();
}

OSTREL_SCREENSHOT_STATE("polish_long_message", [](gui::OstrelApp& app) {
  filled(app);
  app.message = kLongMessage;
});

OSTREL_SCREENSHOT_STATE("polish_email_long_body", [](gui::OstrelApp& app) {
  filled(app);
  app.section = gui::Section::Email;
  app.email_subject = "Открытие новой точки";
  app.email_html =
      "<p>Здравствуйте, {{имя}}! Мы открыли новую точку на Тверской, 18, и в честь открытия до воскресенья дарим "
      "скидку 25% на всё меню по промокоду ОТКРЫТИЕ.</p>\n<p>Приходите с друзьями!</p>";
});

OSTREL_SCREENSHOT_STATE("polish_after_run", after_run_with_failures);

}  // namespace
}  // namespace ostrel::test::screenshots

namespace ostrel::test::screenshots {
namespace {

// The smallest window the runner allows.
const bool kSmallest = add_state({.name = "polish_smallest",
                                  .prepare = [](gui::OstrelApp& app) { filled(app); },
                                  .width = 900,
                                  .height = 640});
const bool kEmailSmallest = add_state({.name = "polish_email_smallest",
                                       .prepare =
                                           [](gui::OstrelApp& app) {
                                             filled(app);
                                             app.section = gui::Section::Email;
                                             app.email_subject = "Открытие новой точки";
                                             app.email_html = "<p>Здравствуйте, {{имя}}! Мы открыли новую точку.</p>";
                                             std::vector<core::EmailRecipient> list;
                                             for (int i = 0; i < 6; ++i)
                                               list.push_back(core::EmailRecipient::plain(
                                                   "client" + std::to_string(i + 1) + "@example.com"));
                                             app.set_emails(std::move(list));
                                             app.failed_emails = {"client1@example.com"};
                                             app.email_progress_total = app.email_progress_done = 3;
                                           },
                                       .width = 900,
                                       .height = 640});
const bool kWebsitesSmallest = add_state({.name = "polish_websites_smallest",
                                          .prepare =
                                              [](gui::OstrelApp& app) {
                                                filled(app);
                                                app.section = gui::Section::Websites;
                                                app.avito_url = "https://www.avito.ru/moskva/telefony?q=iphone";
                                              },
                                          .width = 900,
                                          .height = 640});
const bool kSmallestRunning = add_state({.name = "polish_smallest_running",
                                         .prepare =
                                             [](gui::OstrelApp& app) {
                                               app.driver_rx.reset();
                                               app.update_available.reset();
                                               MapEnvironment environment;
                                               environment.values["QX_DEMO"] = "1";
                                               gui::apply_presentation_switches(app, environment);
                                             },
                                         .width = 900,
                                         .height = 640});
const bool kSmallestAfterRun = add_state({.name = "polish_smallest_after_run",
                                          .prepare = [](gui::OstrelApp& app) { after_run_with_failures(app); },
                                          .width = 900,
                                          .height = 640});

}  // namespace
}  // namespace ostrel::test::screenshots
