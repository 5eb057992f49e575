// The W3C capability sets of the product's browser sessions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// Chrome: "--start-maximized", the profile folder ("--user-data-dir=") and the proxy
// ("--proxy-server="). The profile folder is created first (a failure is ignored).
core::Result<Json> chrome_capabilities(const std::optional<std::filesystem::path>& profile_dir,
                                       const std::optional<std::string>& proxy);

// Firefox: "--start-maximized", "-profile" and the folder, and the proxy as preferences.
core::Result<Json> firefox_capabilities(const std::optional<std::filesystem::path>& profile_dir,
                                        const std::optional<std::string>& proxy);

// The "--proxy-server=" argument: the text itself when it holds "://", else with "http://".
std::string chrome_proxy_argument(std::string_view proxy);

struct ProxyHostPort {
  std::string host;
  std::int64_t port = 8080;
  bool operator==(const ProxyHostPort&) const = default;
};

// Host and port for Firefox's preferences: leading "http://" and "https://" removed, split at
// the first ":", a port that is not a whole decimal number gives 8080.
ProxyHostPort firefox_proxy_host_port(std::string_view proxy);

}  // namespace ostrel::gui::automation
