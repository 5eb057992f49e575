// Long texts in the message and letter fields, the chip row and the bars after a run, at the
// default window and at the smallest one the runner allows.
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/email_list.h"
#include "ui/screenshots/presentation_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

void filled(gui::app::OstrelApp& app) { with_switches(app, {"QX_FILL"}); }

const char* const kLongMessage =
    "Здравствуйте! Мы открыли новую точку на Тверской, 18, и в честь открытия до воскресенья дарим скидку 25% "
    "на всё меню по промокоду ОТКРЫТИЕ. 🎉\n"
    "Второй абзац: приходите с друзьями, покажите это сообщение на кассе и получите второй напиток бесплатно.";

void long_message(gui::app::OstrelApp& app) {
  filled(app);
  app.message = kLongMessage;
}

void email_long_body(gui::app::OstrelApp& app) {
  filled(app);
  app.section = gui::app::Section::Email;
  app.email_subject = "Открытие новой точки";
  app.email_html =
      "<p>Здравствуйте, {{имя}}! Мы открыли новую точку на Тверской, 18, и в честь открытия до воскресенья дарим "
      "скидку 25% на всё меню по промокоду ОТКРЫТИЕ.</p>\n<p>Приходите с друзьями!</p>";
}

// A run of 47 recipients that ended with 45 sent and 2 failed.
void after_run_with_failures(gui::app::OstrelApp& app) {
  filled(app);
  app.phone_status.assign(app.phones.size(), gui::app::RecipientStatus::Sent);
  app.failed_phones.clear();
  for (size_t i = 0; i < 2 && i < app.phones.size(); ++i) {
    app.phone_status[i] = gui::app::RecipientStatus::Failed;
    app.failed_phones.push_back(app.phones[i]);
  }
  app.progress_total = app.phones.size();
  app.progress_current = app.phones.size();
  app.progress_failed = app.failed_phones.size();
  app.progress_sent = app.phones.size() - app.progress_failed;
}

// A template run whose workbook has a long name.
void long_template_name(gui::app::OstrelApp& app) {
  filled(app);
  app.use_template = true;
  app.template_path = "/home/user/Шаблоны/Шаблон рассылки для постоянных клиентов магазина на декабрь 2024 финал.xlsx";
}

// A run of 47 recipients: 41 sent, 4 failed and 2 left out by the exclusion file.
void after_run_with_skips(gui::app::OstrelApp& app) {
  after_run_with_failures(app);
  app.failed_phones.push_back(app.phones[2]);
  app.failed_phones.push_back(app.phones[3]);
  app.progress_failed = 4;
  app.progress_skipped = 2;
  app.progress_sent = app.phones.size() - 6;
  app.message = "Здравствуйте! Скидка 25% до воскресенья";
}

// A run of 47 recipients: 44 sent, 2 failed and 1 whose send may have gone (not retried).
void after_run_unconfirmed(gui::app::OstrelApp& app) {
  after_run_with_failures(app);
  app.phone_status[2] = gui::app::RecipientStatus::Failed;
  app.progress_unconfirmed = 1;
  app.progress_sent = app.phones.size() - 3;
}

// Six addresses in two rows of chips, a letter, and a finished campaign with one failure.
void email_after_run(gui::app::OstrelApp& app) {
  filled(app);
  app.section = gui::app::Section::Email;
  app.email_subject = "Открытие новой точки";
  app.email_html = "<p>Здравствуйте, {{имя}}! Мы открыли новую точку.</p>";
  core::EmailRecipients list;
  for (int i = 0; i < 6; ++i) list.push_back("client" + std::to_string(i + 1) + "@example.com");
  app.set_emails(std::move(list));
  app.failed_emails = {"client1@example.com"};
  app.email_progress_total = app.email_progress_done = 3;
  app.email_progress_failed = 1;
}

// The same campaign with one more letter that the server never confirmed (not retried).
void email_after_run_unconfirmed(gui::app::OstrelApp& app) {
  email_after_run(app);
  app.email_progress_total = app.email_progress_done = 4;
  app.email_progress_unconfirmed = 1;
}

void websites_filled(gui::app::OstrelApp& app) {
  filled(app);
  app.section = gui::app::Section::Websites;
  app.avito_url = "https://www.avito.ru/moskva/telefony?q=iphone";
}

// The state in the default window, and as "<name>_smallest" in the smallest one.
bool add_both(const std::string& name, Prepare prepare, bool default_too = true) {
  if (default_too) add_state({.name = name, .prepare = prepare, .draw = {}});
  return add_state(
      {.name = name + "_smallest", .prepare = std::move(prepare), .draw = {}, .width = 900, .height = 640});
}

const bool kStates[] = {
    add_both("polish_long_message", long_message),
    add_both("polish_email_long_body", email_long_body),
    add_both("polish_after_run", after_run_with_failures),
    add_both("polish_after_run_skips", after_run_with_skips),
    add_both("polish_long_template_name", long_template_name),
    add_both(
        "polish_running", [](gui::app::OstrelApp& app) { with_switches(app, {"QX_DEMO"}); }, false),
    add_both("polish_after_run_unconfirmed", after_run_unconfirmed),
    add_both("polish_email_after_run", email_after_run),
    add_both("polish_email_after_run_unconfirmed", email_after_run_unconfirmed),
    add_both("polish_websites", websites_filled, false),
};

}  // namespace
}  // namespace ostrel::test::screenshots
