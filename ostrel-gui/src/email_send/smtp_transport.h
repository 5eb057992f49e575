// The SMTP transport over libcurl: plain, TLS from the first byte, or required STARTTLS; a
// login on every connection; one connection per letter.
#pragma once

#include <atomic>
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
  // The reply after the end of the letter's data (RFC 5321 gives it 10 minutes).
  std::chrono::seconds final_reply_timeout{600};
};

// The outcome of sending one letter. A failure has a display text and tells whether the
// server refused it for good (a 5xx reply). A letter whose every byte went out but whose
// acceptance the server never confirmed is unconfirmed: it may have been delivered. A stop
// that cut the letter before its end is a failure marked stopped.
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
  static SmtpSendResult unconfirmed(std::string text) {
    SmtpSendResult r = failure(std::move(text), false);
    r.unconfirmed_ = true;
    return r;
  }
  static SmtpSendResult stopped(std::string text) {
    SmtpSendResult r = failure(std::move(text), false);
    r.stopped_ = true;
    return r;
  }
  bool ok() const { return ok_; }
  const std::string& text() const { return text_; }
  bool permanent() const { return permanent_; }
  bool unconfirmed() const { return unconfirmed_; }
  bool stopped() const { return stopped_; }

 private:
  bool ok_ = true;
  bool permanent_ = false;
  bool unconfirmed_ = false;
  bool stopped_ = false;
  std::string text_;
};

class SmtpTransport {
 public:
  virtual ~SmtpTransport() = default;
  // Connects, secures and logs in as configured, sends NOOP and closes with QUIT. True when
  // NOOP succeeded, false when the server refused it; an error for anything else. A raised
  // `stop` ends it within a second with an error.
  virtual core::Result<bool> test_connection(const std::atomic<bool>& stop) = 0;
  // Sends one letter over a connection of its own; a raised `stop` cuts it within a second.
  virtual SmtpSendResult send(const MailMessage& message, const std::atomic<bool>& stop) = 0;

  // The same, never stopped.
  core::Result<bool> test_connection() { return test_connection(never_stopped()); }
  SmtpSendResult send(const MailMessage& message) { return send(message, never_stopped()); }

 private:
  static const std::atomic<bool>& never_stopped() {
    static const std::atomic<bool> flag{false};
    return flag;
  }
};

// A transport for the account, or an error for a host name that cannot be used.
core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config);
core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config,
                                                             const SmtpTransportOptions& options);

}  // namespace ostrel::gui::email_send
