// The lists and the figures a finished run leaves on the application state, set directly for the
// status bars' tests and pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/email_list.h"

namespace ostrel::test {

// `count` numbers on the list and the message typed.
inline void list_phones(gui::app::OstrelApp& app, int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back("+7 (900) 555-" + std::to_string(1000 + i));
  app.set_phones(list);
  app.message = "Здравствуйте! Скидка 25% до воскресенья";
}

// The e-mail section with a letter to `count` addresses from news@example.org, sent through
// `host` (empty: the account has no host).
inline void list_campaign(gui::app::OstrelApp& app, int count, const std::string& host) {
  app.section = gui::app::Section::Email;
  app.config.smtp_host = host;
  app.config.smtp_username = "news@example.org";
  app.config.smtp_from_email = "news@example.org";
  app.email_subject = "Открытие новой точки";
  app.email_html = "<p>Здравствуйте! Мы открыли новую точку.</p>";
  core::EmailRecipients list;
  for (int i = 0; i < count; ++i) list.push_back("client" + std::to_string(i + 1) + "@example.com");
  app.set_emails(std::move(list));
}

// A finished messenger run of these figures, its retry taking the failed and the not reached.
inline void set_messenger_figures(gui::app::OstrelApp& app, uint64_t delivered, uint64_t failed, uint64_t unconfirmed,
                                  uint64_t not_reached) {
  app.progress_sent = delivered;
  app.progress_failed = failed;
  app.progress_unconfirmed = unconfirmed;
  app.progress_not_reached = not_reached;
  app.progress_skipped = 0;
  app.progress_total = app.progress_current = delivered + failed + unconfirmed + not_reached;
  app.failed_phones.assign(failed + not_reached, "+79001112233");
  app.failed_phones_not_reached = not_reached;
}

// A finished campaign of these figures, its retry taking the failed and the not reached.
inline void set_email_figures(gui::app::OstrelApp& app, uint64_t processed, uint64_t failed, uint64_t unconfirmed,
                              uint64_t not_reached) {
  app.failed_emails.assign(failed + not_reached, "client1@example.com");
  app.failed_emails_not_reached = not_reached;
  app.email_progress_done = processed;
  app.email_progress_total = processed + not_reached;
  app.email_progress_failed = failed;
  app.email_progress_unconfirmed = unconfirmed;
  app.email_progress_not_reached = not_reached;
}

}  // namespace ostrel::test
