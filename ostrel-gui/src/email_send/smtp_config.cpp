/*
 * Readiness needs a non-blank host, username and sender address; password, port and encryption are
 * not checked.
 */
#include "email_send/smtp_config.h"

#include "core/unicode_text.h"

namespace ostrel::gui::email_send {

bool SmtpConfig::is_ready() const {
  return !core::is_blank_unicode(host) && !core::is_blank_unicode(username) && !core::is_blank_unicode(from_email);
}

}  // namespace ostrel::gui::email_send
