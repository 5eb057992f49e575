// Campaign files: the recipients, the message and the run switches the user saves and loads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/messenger_kind.h"
#include "core/result.h"

namespace ostrel::gui::app_files {

struct Campaign {
  std::vector<std::string> phones;
  std::string message;
  std::string messenger;  // "wa", "telegram" or "max"
  bool chrome = false;
  bool use_template = false;
  std::string template_path;
  bool wait_for_reply = false;

  bool operator==(const Campaign&) const = default;
};

// "wa", "telegram", "max".
std::string_view campaign_messenger_value(core::MessengerKind messenger);
// Exactly "telegram" gives Telegram, exactly "max" gives Max, anything else WhatsApp.
core::MessengerKind messenger_from_campaign_value(std::string_view value);

// Every key is optional (empty list or text, false); unknown keys are ignored. Text that is
// not a JSON object, a repeated key or a value of the wrong type fails.
core::Result<Campaign> parse_campaign(std::string_view json_text);
// Two-space pretty JSON, keys in record order.
std::string campaign_to_json(const Campaign& campaign);

// Reads and parses the file; the error is always kCampaignUnreadable.
core::Result<Campaign> load_campaign_file(const std::filesystem::path& path);
// Writes through a temporary file and a rename; the error is kCampaignSaveFailed with the
// system's text.
core::Status save_campaign_file(const std::filesystem::path& path, const Campaign& campaign);

}  // namespace ostrel::gui::app_files
