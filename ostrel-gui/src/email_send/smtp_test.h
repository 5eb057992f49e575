// The test letter of the SMTP settings window.
#pragma once

#include <string_view>

#include "core/result.h"
#include "core/time_format.h"
#include "email_send/smtp_config.h"
#include "email_send/smtp_transport.h"

namespace ostrel::gui::email_send {

// Builds the transport and sends one letter, with no connection test first, no files, no
// events. A send error's text is the client's alone.
// The letter is dated `date`.
core::Status smtp_test(const SmtpConfig& config, std::string_view to, std::string_view subject, std::string_view html,
                       core::SystemTime date);
core::Status smtp_test(const SmtpConfig& config, std::string_view to, std::string_view subject, std::string_view html,
                       core::SystemTime date, const SmtpTransportOptions& options);

}  // namespace ostrel::gui::email_send
