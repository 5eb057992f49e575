/*
 * Builds the W3C capability objects for Chrome and Firefox sessions from an optional profile
 * folder and an optional proxy text. Both builders start from "--start-maximized" and give an
 * error result, never a half-built object, when the folder path or the proxy is not valid UTF-8.
 * Chrome takes the proxy as one command-line argument from chrome_proxy_argument, while Firefox
 * takes it as preferences filled from firefox_proxy_host_port.
 */
#include "automation/webdriver/capabilities.h"

#include <fmt/format.h>

#include <charconv>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/utf8.h"

namespace ostrel::gui::automation {
namespace {

// Shared by both builders and the folder helper, so every UTF-8 refusal reads the same after its
// own prefix.
constexpr std::string_view kNotUtf8 = "the text is not valid UTF-8";

// The folder as text for an argument; it is created first, and a failure to create it
// does not matter (the browser then reports it).
core::Result<std::string> profile_text(const std::filesystem::path& dir) {
  (void)core::make_directories(dir);
  std::string text = core::path_to_utf8(dir);
  // Checked here because JSON text that is not UTF-8 would only fail later, when the request body
  // is dumped, with a message that no longer names the folder.
  if (!core::is_valid_utf8(text)) return core::make_error(std::string(kNotUtf8));
  return text;
}

// True for an empty prefix and false when s is shorter than prefix, since substr clamps to the
// length of s.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string chrome_proxy_argument(std::string_view proxy) {
  if (proxy.find("://") != std::string_view::npos) return fmt::format("--proxy-server={}", proxy);
  return fmt::format("--proxy-server=http://{}", proxy);
}

ProxyHostPort firefox_proxy_host_port(std::string_view proxy) {
  std::string_view rest = proxy;
  while (starts_with(rest, "http://")) rest.remove_prefix(7);
  while (starts_with(rest, "https://")) rest.remove_prefix(8);
  ProxyHostPort out;
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) {
    out.host = std::string(rest);
    return out;
  }
  out.host = std::string(rest.substr(0, colon));
  std::string_view digits = rest.substr(colon + 1);
  bool whole = !digits.empty();
  // std::from_chars takes no leading '+', so one '+' is dropped here. A "+-" is refused, so "+-5"
  // keeps the default port.
  if (whole && digits.front() == '+') {
    digits.remove_prefix(1);
    whole = !digits.empty() && digits.front() != '-';
  }
  std::int32_t port = 0;
  if (whole) {
    // The whole digit text must be consumed: "80x" stops early and keeps the default port 8080.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    whole = ec == std::errc() && end == digits.data() + digits.size();
  }
  // A failed parse leaves out.port at the default that ProxyHostPort sets, 8080.
  if (whole) out.port = port;
  return out;
}

core::Result<Json> chrome_capabilities(const std::optional<std::filesystem::path>& profile_dir,
                                       const std::optional<std::string>& proxy) {
  // An ordered_json array, so the arguments go out in the order they are added here.
  Json args = Json::array({"--start-maximized"});
  if (profile_dir) {
    auto text = profile_text(*profile_dir);
    if (!text.ok()) return core::make_error(fmt::format("chrome profile arg: {}", text.error().display()));
    args.push_back(fmt::format("--user-data-dir={}", *text));
  }
  if (proxy) {
    if (!core::is_valid_utf8(*proxy)) return core::make_error(fmt::format("proxy arg: {}", kNotUtf8));
    args.push_back(chrome_proxy_argument(*proxy));
  }
  Json caps = Json::object();
  caps["browserName"] = "chrome";
  caps["goog:chromeOptions"] = {{"args", args}};
  return caps;
}

core::Result<Json> firefox_capabilities(const std::optional<std::filesystem::path>& profile_dir,
                                        const std::optional<std::string>& proxy) {
  Json options = Json::object();
  options["args"] = Json::array({"--start-maximized"});
  if (profile_dir) {
    auto text = profile_text(*profile_dir);
    if (!text.ok()) return core::make_error(fmt::format("firefox profile dir: {}", text.error().display()));
    // The flag and the folder are two array items, so a path with spaces needs no quoting.
    options["args"].push_back("-profile");
    options["args"].push_back(*text);
  }
  if (proxy) {
    if (!core::is_valid_utf8(*proxy)) return core::make_error(fmt::format("ff proxy: {}", kNotUtf8));
    const ProxyHostPort hp = firefox_proxy_host_port(*proxy);
    Json prefs = Json::object();
    // Type 1 is Firefox's manual proxy setting. The same host and port serve both plain and TLS
    // traffic.
    prefs["network.proxy.type"] = 1;
    prefs["network.proxy.http"] = hp.host;
    prefs["network.proxy.http_port"] = hp.port;
    prefs["network.proxy.ssl"] = hp.host;
    prefs["network.proxy.ssl_port"] = hp.port;
    options["prefs"] = prefs;
  }
  Json caps = Json::object();
  caps["browserName"] = "firefox";
  caps["moz:firefoxOptions"] = options;
  return caps;
}

}  // namespace ostrel::gui::automation
