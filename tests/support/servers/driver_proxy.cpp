/*
 * Starts the Python proxy as a child process and learns its port from the first line it prints. It
 * then talks to it through /__proxy: a POST sets the faults, and a GET returns the counts that
 * wait_count polls.
 */
#include "support/servers/driver_proxy.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/files/build_paths.h"
#include "support/processes/child_process.h"
#include "support/servers/http_fetch.h"

namespace ostrel::test {

DriverProxy::DriverProxy(const std::string& target) {
  // -u keeps Python's output unbuffered, so the port line arrives while the read below waits. That
  // read waits up to 10 seconds, and any failure, including a line stoi cannot parse, becomes one
  // runtime_error.
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/bin/python3", "-u", std::string(build_paths::source_dir()) + "/tests/support/servers/driver_proxy.py",
      target});
  try {
    port_ = static_cast<std::uint16_t>(std::stoi(process_->read_line(std::chrono::milliseconds(10'000))));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("driver proxy did not report its port: ") + e.what());
  }
}

// Defined here, where ChildProcess is a complete type, as the unique_ptr needs.
DriverProxy::~DriverProxy() = default;

std::string DriverProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void DriverProxy::set_faults(const gui::automation::Json& faults) const {
  const HttpReply r = http_fetch("POST", url() + "/__proxy", faults.dump());
  if (r.status != 200) throw std::runtime_error("driver proxy: setting the faults failed: " + r.error);
}

gui::automation::Json DriverProxy::counts() const {
  const HttpReply r = http_fetch("GET", url() + "/__proxy");
  if (r.status != 200) throw std::runtime_error("driver proxy: reading the counts failed: " + r.error);
  return gui::automation::Json::parse(r.body);
}

// Polls every 50 ms, and a name missing from the counts reads as 0.
bool DriverProxy::wait_count(const std::string& name, int at_least, long timeout_ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    if (counts().value(name, 0) >= at_least) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace ostrel::test
