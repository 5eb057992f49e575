/*
 * Sends one test letter through the configured account. The transport is built first, so a bad
 * host or unavailable libcurl fails before any letter is composed. Only the SMTP settings are
 * copied into the params the letter is built from.
 */
#include "email_send/smtp_test.h"

#include "email_send/letter.h"

namespace ostrel::gui::email_send {

core::Status smtp_test(const SmtpConfig& config, std::string_view to, std::string_view subject, std::string_view html,
                       core::SystemTime date) {
  return smtp_test(config, to, subject, html, date, SmtpTransportOptions{});
}

core::Status smtp_test(const SmtpConfig& config, std::string_view to, std::string_view subject, std::string_view html,
                       core::SystemTime date, const SmtpTransportOptions& options) {
  OSTREL_TRY(auto transport, build_transport(config, options));
  EmailParams params;
  params.smtp = config;
  const EmailItem item{std::string(to), std::string(subject), std::string(html), 0};
  OSTREL_TRY(MailMessage message, build_message(item, params, date, core::thread_random()));
  const SmtpSendResult sent = transport->send(message);
  // A failed send becomes an error carrying only the transport's text.
  if (!sent.ok()) return core::make_error(sent.text());
  return {};
}

}  // namespace ostrel::gui::email_send
