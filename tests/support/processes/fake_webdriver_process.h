// The stand-in WebDriver (tests/fake_driver) started by a test on a port of 127.0.0.1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/processes/child_group.h"

namespace ostrel::test {

struct FakeWebDriver {
  std::uint16_t port = 0;
  std::string url;               // "http://127.0.0.1:<port>"
  std::filesystem::path output;  // what it printed: one line per request, bodies with "print-body"
  std::unique_ptr<ChildGroup> process;

  // The printed output so far.
  std::string printed() const;
};

// Starts it with OSTREL_FAKE_DRIVER_MODE `mode` and the browser version its session errors
// name, and waits until it answers /status; throws std::runtime_error on failure.
FakeWebDriver start_fake_webdriver(const std::filesystem::path& output, const std::string& mode = "print-body",
                                   const std::string& browser_version = "156.0.8078.149");

}  // namespace ostrel::test
