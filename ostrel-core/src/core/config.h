// The settings record and its file, config.toml.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/secret_protector.h"
#include "core/result.h"

namespace ostrel::core {

// "starttls": the default of smtp_encryption.
std::string default_smtp_encryption();
// The product server's address of this build (the OSTREL_SERVER_URL build setting).
std::string default_server_url();

struct ConfigLoad;

// The 41 settings, in the order of their lines in config.toml. A default-constructed
// record holds every default. smtp_password is held in plain form; only the file holds
// it protected.
struct AppConfig {
  std::string country_code = "7";
  uint32_t local_number_length = 10;
  bool vip_full_number_mode = false;
  std::string webdriver_url = "http://127.0.0.1";
  bool auto_manage_webdriver = true;
  std::string server_url = default_server_url();
  bool persistent_browser_profile = true;
  uint32_t pause_min = 5;
  uint32_t pause_max = 15;
  bool notify_on_finish = true;
  uint32_t daily_limit = 0;
  bool check_updates = true;
  uint32_t batch_size = 0;
  uint32_t batch_pause_secs = 300;
  bool window_enabled = false;
  uint32_t window_from = 9;
  uint32_t window_to = 21;
  bool update_selectors = true;
  bool dark_mode = false;
  std::string smtp_host;
  uint16_t smtp_port = 587;
  std::string smtp_encryption = default_smtp_encryption();
  std::string smtp_username;
  std::string smtp_password;
  std::string smtp_from_email;
  std::string smtp_from_name;
  std::string smtp_reply_to;
  uint32_t email_pause_min = 2;
  uint32_t email_pause_max = 8;
  uint32_t email_batch_size = 0;
  uint32_t email_batch_pause_secs = 300;
  uint32_t email_daily_limit = 0;
  bool email_unsubscribe = false;
  std::string email_unsubscribe_text;
  bool ban_warning_dismissed = false;
  uint32_t avito_pause_min = 20;
  uint32_t avito_pause_max = 60;
  uint32_t avito_msg_limit = 0;
  uint32_t avito_daily_limit = 0;
  bool avito_dedup = true;
  bool avito_warning_dismissed = false;

  // The record with every default.
  static AppConfig defaults() { return AppConfig{}; }

  // Reads config.toml. Fails with "не удалось прочитать {}" when the file cannot be read or
  // is not UTF-8, and with "разбор config.toml" for a TOML error, a value of the wrong type
  // or range, or a missing required key. A protected password that cannot be turned back
  // loads as an empty password.
  static Result<AppConfig> load_from_file(const std::filesystem::path& path);
  static Result<AppConfig> load_from_file(const std::filesystem::path& path, platform::SecretProtector& protector);

  // As load_from_file, except that a value of the wrong type or range costs only its own
  // setting, which keeps its default and is named in `rejected`. A file that cannot be read,
  // is not TOML or lacks a required key still fails whole.
  static Result<ConfigLoad> load_tolerant(const std::filesystem::path& path);
  static Result<ConfigLoad> load_tolerant(const std::filesystem::path& path, platform::SecretProtector& protector);

  // Writes all 41 settings (the password protected), creating missing folders, through a
  // temporary file and a rename.
  Status save_to_file(const std::filesystem::path& path) const;
  Status save_to_file(const std::filesystem::path& path, platform::SecretProtector& protector) const;

  bool operator==(const AppConfig&) const = default;
};

// What a tolerant read of config.toml took.
struct ConfigLoad {
  AppConfig config;
  // One text per setting whose value was not taken: its key, what it must hold and its line.
  std::vector<std::string> rejected;
};

}  // namespace ostrel::core
