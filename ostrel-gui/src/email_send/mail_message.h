// A finished letter: the envelope and the RFC 5322 text that goes after DATA.
#pragma once

#include <string>

namespace ostrel::gui::email_send {

struct MailMessage {
  std::string envelope_from;  // MAIL FROM address (the From mailbox's address)
  std::string envelope_to;    // RCPT TO address (the To mailbox's address)
  std::string data;           // headers and body, CRLF line ends
};

}  // namespace ostrel::gui::email_send
