// A WebDriver proxy between the client under test and a real driver (driver_proxy.py) that
// loses the answer of a click, plays a renderer that stops answering, or holds a navigation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/webdriver/session.h"

namespace ostrel::test {

class ChildProcess;

class DriverProxy {
 public:
  // Forwards to the driver at `target` ("http://127.0.0.1:<port>"); throws on failure.
  explicit DriverProxy(const std::string& target);
  ~DriverProxy();

  // "http://127.0.0.1:<port>": the address to give the client.
  std::string url() const;

  // Sets the faults (see driver_proxy.py) and resets the counts.
  void set_faults(const gui::automation::Json& faults) const;
  // The counts: clicks, lost, held, hung.
  gui::automation::Json counts() const;
  // Polls until the count `name` reaches `at_least`; false after `timeout_ms`.
  bool wait_count(const std::string& name, int at_least, long timeout_ms) const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
};

}  // namespace ostrel::test
