// The parameters of one messenger broadcast or Avito run, and the run's journal callback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/gate_settings.h"
#include "core/messenger_kind.h"

namespace ostrel::gui::automation {

// Receives one journal line (no line feed) per call; called only on the run's thread.
using JournalSink = std::function<void(std::string)>;

// One recipient with its prepared texts.
struct BroadcastItem {
  std::string phone;                      // as listed: a number as typed, or a Telegram user name
  std::string text;                       // spintax already resolved
  std::optional<std::string> reply_text;  // wait-for-reply mode: sent after the answer
  std::uint64_t delay_secs = 0;           // pause after this recipient without random pause
  std::uint64_t wait_secs = 0;            // wait-for-reply mode: how long to wait
};

// The pauses, limits and send window (pause_min_secs, pause_max_secs, batch_pause_secs,
// daily_limit, sent_today, batch_size, window_from, window_to, random_pause, window_enabled)
// are the fields of core::GateSettings.
struct BroadcastParams : core::GateSettings {
  std::string webdriver_url;         // canonical (normalize_webdriver_url)
  std::optional<std::string> proxy;  // trimmed, present only when on and not empty
  std::string country_code;
  std::vector<BroadcastItem> items;
  std::set<std::string> excluded;
  std::optional<std::filesystem::path> profile_dir;
  std::optional<std::filesystem::path> image_path;
  bool use_firefox = false;
  bool vip_full_number_mode = false;
  bool check_only = false;
  bool wait_for_reply = false;
  core::MessengerKind messenger = core::MessengerKind::WhatsApp;
};

struct AvitoParams {
  std::string webdriver_url;
  std::optional<std::string> proxy;
  std::optional<std::filesystem::path> profile_dir;
  std::string category_url;  // trimmed
  std::string message;       // spintax expanded once per seller
  std::set<std::string> contacted;
  std::uint64_t pause_min_secs = 0;
  std::uint64_t pause_max_secs = 0;
  std::uint32_t msg_limit = 0;    // 0: no limit
  std::uint32_t daily_limit = 0;  // 0: no limit
  std::uint32_t sent_today = 0;
  bool use_firefox = false;
  bool random_pause = false;
  bool dedup = false;
};

}  // namespace ostrel::gui::automation
