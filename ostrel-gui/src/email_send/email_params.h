// One letter and one e-mail campaign, as the launcher prepares them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "email_send/smtp_config.h"

namespace ostrel::gui::email_send {

// One letter, already personalised.
struct EmailItem {
  std::string to;  // a bare address, or a display name and the address in angle brackets
  std::string subject;
  std::string html;
  uint64_t pause_secs = 0;  // pause after this letter when pauses are not drawn at random
};

struct EmailParams {
  SmtpConfig smtp;
  std::vector<EmailItem> items;                    // in sending order
  std::vector<std::filesystem::path> attachments;  // attached to every letter, read anew each time
  std::optional<std::string> unsubscribe;          // footer text and List-Unsubscribe source
  uint64_t pause_min_secs = 0;
  uint64_t pause_max_secs = 0;
  uint64_t batch_pause_secs = 0;  // 0: no batch pause
  uint32_t batch_size = 0;        // 0: no batches
  uint32_t daily_limit = 0;       // 0: no limit
  uint32_t sent_today = 0;
  uint32_t window_from = 0;
  uint32_t window_to = 0;
  bool random_pause = false;
  bool window_enabled = false;
};

}  // namespace ostrel::gui::email_send
