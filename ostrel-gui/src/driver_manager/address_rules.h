// WebDriver address rules: the canonical URL, local or remote, the port to listen on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::gui::driver_manager {

inline constexpr uint16_t kChromeDefaultPort = 9515;
inline constexpr uint16_t kFirefoxDefaultPort = 4444;

inline uint16_t default_driver_port(bool firefox) { return firefox ? kFirefoxDefaultPort : kChromeDefaultPort; }

// True when the text, in lower case, contains "127.0.0.1" or "localhost" anywhere.
bool is_local_url(std::string_view url);

// The canonical form of a WebDriver address as the user typed it: "http://" or "https://",
// a port after the host, no trailing "/". A local address that carries the other browser's
// default port gets this browser's. Never fails.
std::string normalize_webdriver_url(std::string_view typed, bool firefox);

// The port of a canonical URL; the browser's default port when none can be read.
uint16_t listen_port_from_normalized(std::string_view url, bool firefox);

// The host text without a trailing numeric port ("[::1]:4444" gives "[::1]").
std::string host_without_numeric_port(std::string_view host_and_port);

// The URL with the password of its user part replaced by "***", for texts shown or logged.
std::string mask_url_password(std::string_view url);

}  // namespace ostrel::gui::driver_manager
