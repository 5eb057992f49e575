// The all-recipients window over the messengers screen (filled with every status, and
// empty) and the all-e-mails window over the e-mail screen.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

using gui::app::RecipientStatus;

// Every fourth sent, every seventh failed, the first two in progress, the rest pending.
RecipientStatus mixed_status(size_t i) {
  // The order of checks decides overlaps: 0 and 1 are in progress even though 0 % 4 == 0, and the
  // failure test comes before the sent test, so 24 (24 % 7 == 3 and 24 % 4 == 0) is failed, not
  // sent. Traced: 3 failed, 4 sent, 5 pending.
  if (i < 2) return RecipientStatus::InProgress;
  if (i % 7 == 3) return RecipientStatus::Failed;
  if (i % 4 == 0) return RecipientStatus::Sent;
  return RecipientStatus::Pending;
}

void fill_recipients(gui::app::OstrelApp& app) {
  std::vector<std::string> phones;
  // The index fills all three groups, so every number differs: i = 5 gives "+7(905)123-45-20", and
  // the last, i = 37, gives "+7(937)123-77-84".
  for (int i = 0; i < 38; ++i) phones.push_back(fmt::format("+7(9{:02})123-{:02}-{:02}", i, 40 + i, 10 + 2 * i));
  // Inserted after the loop, so the two odd entries sit at positions 5 and 11 of the final
  // 40-entry list; the second position already counts the first insert.
  phones.insert(phones.begin() + 5, "@ivan_petrov");
  phones.insert(phones.begin() + 11, "+380501234567");
  app.set_phones(phones);
  // Walks phone_status at the size set_phones left it, so the two inserted entries get statuses
  // too.
  for (size_t i = 0; i < app.phone_status.size(); ++i) app.phone_status[i] = mixed_status(i);
  // A partial number typed into the window's input field.
  app.all_recipients_input = "+7(900)555-1";
  app.show_all_recipients = true;
}

void fill_emails(gui::app::OstrelApp& app) {
  app.section = gui::app::Section::Email;
  const char* names[] = {"anna",  "boris.ivanov", "vera", "grigory", "dmitry.sokolov.sales",
                         "elena", "zhanna",       "ivan", "kirill",  "larisa",
                         "maxim", "nina.petrova", "oleg", "polina",  "roman"};
  core::EmailRecipients emails;
  for (const char* name : names) emails.push_back(fmt::format("{}@example.com", name));
  // One address far longer than the rest, making 16 in all.
  emails.push_back("very.long.address.of.the.purchasing.department.head@subsidiary.example.com");
  app.set_emails(emails);
  // The same pattern as the recipients, over the 16 e-mail statuses.
  for (size_t i = 0; i < app.email_status.size(); ++i) app.email_status[i] = mixed_status(i);
  app.all_emails_input = "olga@exa";
  app.show_all_emails = true;
}

}  // namespace
}  // namespace ostrel::test::screenshots

// With no draw function, each of these is drawn as the main window's frame.
OSTREL_SCREENSHOT_STATE("all_recipients", ostrel::test::screenshots::fill_recipients)
OSTREL_SCREENSHOT_STATE("all_recipients_empty",
                        [](ostrel::gui::app::OstrelApp& app) { app.show_all_recipients = true; })
OSTREL_SCREENSHOT_STATE("all_emails", ostrel::test::screenshots::fill_emails)
