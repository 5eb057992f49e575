// Screenshot states of the e-mail and websites sections, set directly on the state.
#include <filesystem>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::RecipientStatus;

// Sets only the server, the login and the sender address; the other SMTP fields keep their
// starting values.
void smtp_account(gui::app::OstrelApp& app) {
  app.config.smtp_host = "smtp.example.com";
  app.config.smtp_username = "shop@example.com";
  app.config.smtp_from_email = "shop@example.com";
}

// Six recipients, each with the fields имя, город and компания. Statuses are set by list position:
// 0 sent, 1 failed, 2 in progress. The last three keep whatever set_emails leaves them with.
void email_filled(gui::app::OstrelApp& app) {
  app.section = gui::app::Section::Email;
  smtp_account(app);
  core::EmailRecipients list;
  const char* names[] = {"Анна", "Борис", "Вера", "Глеб", "Дарья", "Егор"};
  const char* cities[] = {"Казань", "Омск", "Тверь", "Сочи", "Пермь", "Тула"};
  for (int i = 0; i < 6; ++i) {
    core::EmailRecipient r = core::EmailRecipient::plain("client" + std::to_string(i + 1) + "@example.com");
    r.fields = {{"имя", names[i]}, {"город", cities[i]}, {"компания", "ООО «Ромашка»"}};
    list.push_back(std::move(r));
  }
  app.set_emails(std::move(list));
  app.email_status[0] = RecipientStatus::Sent;
  app.email_status[1] = RecipientStatus::Failed;
  app.email_status[2] = RecipientStatus::InProgress;
  // The subject and body use placeholders named after the recipient fields. The body also uses
  // {{email}}, which is not one of them.
  app.email_subject = "{{имя}}, скидки недели 🎉";
  app.email_html =
      "<h1>Здравствуйте, {{имя}}!</h1>\n<p>Для жителей города {{город}} — скидка 20% до воскресенья.</p>\n"
      "<p>Ваш менеджер: {{email}}</p>";
  app.email_attachments = {std::filesystem::path("/home/user/Документы/прайс.pdf"),
                           std::filesystem::path("/home/user/условия.docx")};
}

// One valid recipient, a rejected address still in the input, and a file error shown in the banner
// at the same time.
void email_error(gui::app::OstrelApp& app) {
  app.section = gui::app::Section::Email;
  app.set_emails({core::EmailRecipient::plain("anna@example.com")});
  app.email_input = "не-адрес";
  app.email_input_error = true;
  app.last_error = "Файл не найден: /home/user/адреса.csv";
}

// The message uses the {a|b} alternative form. The limit is on at 40, the ledger count is 12, and
// an error banner is shown.
void websites_filled(gui::app::OstrelApp& app) {
  app.section = gui::app::Section::Websites;
  app.avito_url = "https://www.avito.ru/moskva/telefony?q=iphone";
  app.avito_message = "{Здравствуйте|Добрый день}! Ваше объявление ещё актуально? 👋";
  app.avito_limit_enabled = true;
  app.avito_limit = 40;
  app.avito_contacted_count = 12;
  app.last_error = "Укажите ссылку на категорию Авито";
}

}  // namespace
}  // namespace ostrel::test::screenshots

// These states only prepare the app; the normal main window draws them.
OSTREL_SCREENSHOT_STATE("email_empty",
                        [](ostrel::gui::app::OstrelApp& app) { app.section = ostrel::gui::app::Section::Email; })
OSTREL_SCREENSHOT_STATE("email_filled", ostrel::test::screenshots::email_filled)
OSTREL_SCREENSHOT_STATE("email_error", ostrel::test::screenshots::email_error)
OSTREL_SCREENSHOT_STATE("websites",
                        [](ostrel::gui::app::OstrelApp& app) { app.section = ostrel::gui::app::Section::Websites; })
OSTREL_SCREENSHOT_STATE("websites_filled", ostrel::test::screenshots::websites_filled)
