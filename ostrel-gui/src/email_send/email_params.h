// One letter and one e-mail campaign, as the launcher prepares them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/gate_settings.h"
#include "email_send/smtp_config.h"

namespace ostrel::gui::email_send {

// One letter, already personalised.
struct EmailItem {
  std::string to;  // a bare address, or a display name and the address in angle brackets
  std::string subject;
  std::string html;
  uint64_t pause_secs = 0;  // pause after this letter when pauses are not drawn at random
};

// The pauses, limits and send window (pause_min_secs, pause_max_secs, batch_pause_secs,
// batch_size, daily_limit, sent_today, window_from, window_to, random_pause, window_enabled)
// are the fields of core::GateSettings.
struct EmailParams : core::GateSettings {
  SmtpConfig smtp;
  std::vector<EmailItem> items;                    // in sending order
  std::vector<std::filesystem::path> attachments;  // attached to every letter, read anew each time
  std::optional<std::string> unsubscribe;          // footer text and List-Unsubscribe source
};

}  // namespace ostrel::gui::email_send
