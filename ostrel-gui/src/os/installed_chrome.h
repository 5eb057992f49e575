// The version of the Chrome installed on this machine.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::os {

class ChromeVersionSource {
 public:
  virtual ~ChromeVersionSource() = default;
  // The installed version text, none when no Chrome is found.
  virtual std::optional<std::string> installed_version() = 0;
};

// Windows: the "version" value of the BLBeacon key under HKEY_CURRENT_USER, then under
// HKEY_LOCAL_MACHINE, then under its WOW6432Node, the first that is not empty (used as read).
// Elsewhere: the first of `chromium --version` and `google-chrome --version` that answers.
class SystemChromeVersion final : public ChromeVersionSource {
 public:
  std::optional<std::string> installed_version() override;
};

ChromeVersionSource& system_chrome_version();

// The first blank-separated token made only of digits and dots that holds a digit
// ("Chromium 156.0.8078.149 built on Debian" gives 156.0.8078.149).
std::optional<std::string> first_version_token(std::string_view text);

#ifndef _WIN32
// Runs each program in turn (no shell; standard output read, standard error discarded),
// giving each at most `timeout`, and returns the first version token one of them prints.
std::optional<std::string> version_from_programs(const std::vector<std::filesystem::path>& programs,
                                                 std::chrono::milliseconds timeout);
#endif

}  // namespace ostrel::gui::os
