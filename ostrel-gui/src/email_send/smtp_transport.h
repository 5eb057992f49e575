// The SMTP transport over libcurl: plain, TLS from the first byte, or required STARTTLS; a
// login on every connection; one connection per letter.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "email_send/mail_message.h"
#include "email_send/smtp_config.h"

namespace ostrel::gui::email_send {

enum class SmtpSecurity { plain, implicit_tls, starttls };

// "none" is plain, "ssl" TLS from the first byte, anything else (letter case counts) STARTTLS.
SmtpSecurity smtp_security(std::string_view encryption);

struct SmtpTransportOptions {
  // Certificates are always verified: against this file when given (tests), otherwise
  // against the platform's store.
  std::filesystem::path ca_file;
  std::chrono::seconds connect_timeout{30};   // TCP, TLS and the greeting
  std::chrono::seconds response_timeout{30};  // each server reply, and a stalled upload
};

// The outcome of sending one letter. A failure has a display text and tells whether the
// server refused it for good (a 5xx reply).
class SmtpSendResult {
 public:
  static SmtpSendResult success() { return SmtpSendResult(); }
  static SmtpSendResult failure(std::string text, bool permanent) {
    SmtpSendResult r;
    r.ok_ = false;
    r.text_ = std::move(text);
    r.permanent_ = permanent;
    return r;
  }
  bool ok() const { return ok_; }
  const std::string& text() const { return text_; }
  bool permanent() const { return permanent_; }

 private:
  bool ok_ = true;
  bool permanent_ = false;
  std::string text_;
};

class SmtpTransport {
 public:
  virtual ~SmtpTransport() = default;
  // Connects, secures and logs in as configured, sends NOOP and closes with QUIT. True when
  // NOOP succeeded, false when the server refused it; an error for anything else.
  virtual core::Result<bool> test_connection() = 0;
  // Sends one letter over a connection of its own.
  virtual SmtpSendResult send(const MailMessage& message) = 0;
};

// A transport for the account, or an error for a host name that cannot be used.
core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config);
core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config,
                                                             const SmtpTransportOptions& options);

}  // namespace ostrel::gui::email_send
