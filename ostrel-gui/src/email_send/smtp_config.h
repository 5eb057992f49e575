// The SMTP account of e-mail campaigns and the SMTP test.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::gui::email_send {

struct SmtpConfig {
  std::string host;
  std::string encryption;  // "none", "ssl"; anything else means STARTTLS
  std::string username;
  std::string password;
  std::string from_email;
  std::string from_name;  // used when not blank
  std::string reply_to;   // used when not blank and parseable
  uint16_t port = 0;

  // Host, login and sender address are all filled in.
  bool is_ready() const;
};

}  // namespace ostrel::gui::email_send
