// The W3C WebDriver client over HTTP: opens sessions on a driver (chromedriver, geckodriver).
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "automation/webdriver/session.h"

namespace ostrel::gui::automation {

struct WebDriverTimeouts {
  std::chrono::milliseconds connect{10'000};
  // New Session starts the browser.
  std::chrono::milliseconds new_session{120'000};
  std::chrono::milliseconds command{60'000};
  // Navigate To and Element Click wait for the page to load, up to the driver's own
  // page-load limit (300 s by default): longer, so that the driver's answer arrives.
  std::chrono::milliseconds page_load{330'000};
};

// New Session at `base_url` (scheme, host, port and an optional path such as "/wd/hub")
// with `capabilities` as "alwaysMatch". The session keeps one connection to the driver
// (keep-alive) and never goes through a proxy. A session not quit is deleted when destroyed.
core::Result<std::unique_ptr<WebDriverSession>> new_webdriver_session(std::string_view base_url,
                                                                      const Json& capabilities,
                                                                      const WebDriverTimeouts& timeouts = {});

}  // namespace ostrel::gui::automation
