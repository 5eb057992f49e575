// Real Chromium for tests: one Xvfb and one chromedriver per test process, started on first
// use and ended at exit. chromedriver (and so Chrome) runs as an unprivileged user with a
// fresh HOME, since Chrome refuses to run as root without --no-sandbox.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "automation/webdriver/session.h"

namespace ostrel::test {

class ChildGroup;

// The user id the browser runs as when the tests run as root.
inline constexpr unsigned kBrowserUid = 65534;

class BrowserHarness {
 public:
  // Starts Xvfb and chromedriver on the first call; throws std::runtime_error on failure.
  static BrowserHarness& get();

  // The driver's address, "http://127.0.0.1:<port>".
  const std::string& driver_url() const { return driver_url_; }
  std::uint16_t driver_port() const { return driver_port_; }
  // The X display of the browser, ":<n>".
  const std::string& display() const { return display_; }

  // Opens a Chrome session with the given capabilities (default: Chrome with
  // "--start-maximized", as the product opens it); throws on failure.
  std::unique_ptr<gui::automation::WebDriverSession> open_session(const gui::automation::Json& capabilities) const;
  std::unique_ptr<gui::automation::WebDriverSession> open_session() const;

  // One plain Chrome session for the whole test process, opened on first use and
  // deleted at exit. Tests that need other capabilities open their own.
  gui::automation::WebDriverSession& shared_session();

  // A fresh folder under /tmp that the browser user can read and write (profile folders,
  // files for file inputs). Removed at exit.
  std::filesystem::path make_shared_dir(std::string_view name) const;
  // Writes a world-readable file into a shared folder and returns its path.
  std::filesystem::path write_shared_file(std::string_view name, std::string_view bytes) const;

  // Starts another chromedriver as the browser user on `port` (tests of driver replacement).
  std::unique_ptr<ChildGroup> start_chromedriver(std::uint16_t port) const;

  // A shell script that runs Debian's chromedriver as the browser user with its arguments,
  // padded to at least `min_size` bytes: what fake download services hand out as the
  // chromedriver executable, so that the product's own driver start opens real sessions.
  std::string chromedriver_launcher(std::size_t min_size) const;

  ~BrowserHarness();

 private:
  BrowserHarness();
  void start();

  std::filesystem::path root_;  // under /tmp
  std::filesystem::path home_;
  std::unique_ptr<ChildGroup> xvfb_;
  std::unique_ptr<ChildGroup> driver_;
  std::unique_ptr<gui::automation::WebDriverSession> shared_session_;
  std::string display_;
  std::string driver_url_;
  std::uint16_t driver_port_ = 0;
};

// The Chrome capability set with only "--start-maximized".
gui::automation::Json plain_chrome_capabilities();

// Polls GET <url>/status until the driver says it is ready; false after `timeout`.
bool wait_driver_ready(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace ostrel::test
