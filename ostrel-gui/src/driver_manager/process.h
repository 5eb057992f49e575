// The local WebDriver server process: start it on the URL's port with its output in the
// driver log, wait until it listens, ask its /status, and replace an outdated chromedriver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "driver_manager/dependencies.h"
#include "os/child_process.h"

namespace ostrel::gui::driver_manager {

// Progress lines of provisioning, called synchronously and in order on the calling thread.
using DriverLogSink = std::function<void(std::string_view line)>;

// True when a TCP connection to 127.0.0.1 at the port succeeds within 500 ms.
bool port_open(uint16_t port);

// data folder/Logs/webdriver_driver.log
std::filesystem::path webdriver_driver_log_path(const std::filesystem::path& data_dir);

// Makes sure a driver listens on the port of a local URL: provisions the executable and starts
// it when the port is free. Returns the process it started, none when it started nothing.
core::Result<std::optional<os::ChildProcess>> ensure_and_spawn(const std::filesystem::path& data_dir,
                                                               std::string_view url, bool firefox,
                                                               const std::optional<std::string>& chrome_version,
                                                               const DriverLogSink& sink,
                                                               const DriverDependencies& env = {});

// GET {url}/status: the first 400 characters of the answer on a 2xx status, otherwise an
// error whose text says what went wrong.
core::Result<std::string> check_webdriver_http_status(std::string_view url);

// Stops the chromedriver on a local URL's port (its /shutdown, then ending the chromedriver
// process that listens there), drops the version marker, and provisions and starts a fresh one.
core::Result<std::optional<os::ChildProcess>> restart_chromedriver_with_update(
    const std::filesystem::path& data_dir, std::string_view url, const std::optional<std::string>& chrome_version,
    const DriverLogSink& sink, const DriverDependencies& env = {});

// Ends the processes listening on the port whose executable is chromedriver; any other
// listener is left alone. Returns how many were ended.
size_t end_chromedriver_listening_on(uint16_t port);

}  // namespace ostrel::gui::driver_manager
