// The start-up driver bootstrap: makes sure a WebDriver server listens at the configured
// local address, downloading and starting one when needed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "driver_manager/dependencies.h"
#include "driver_manager/process.h"
#include "os/child_process.h"

namespace ostrel::gui::background {

// Firefox exactly when use_chrome is off; the address is normalised for that browser; no
// Chrome version is required. Progress lines go to the sink unchanged. The value is the
// driver started here, or nothing when one already listened or the address is not local;
// the error's display text is what the UI shows.
core::Result<std::optional<os::ChildProcess>> run_driver_bootstrap(std::string_view webdriver_url,
                                                                   const std::filesystem::path& data_dir,
                                                                   bool use_chrome,
                                                                   const driver_manager::DriverLogSink& sink,
                                                                   const driver_manager::DriverDependencies& env = {});

// What the bootstrap thread reports: any number of log lines, then exactly one of ready or
// failed. Each callback is called on the bootstrap's own thread.
struct DriverBootstrapReport {
  std::function<void(std::string line)> log;
  std::function<void(std::optional<os::ChildProcess> driver)> ready;
  std::function<void(std::string error_text)> failed;
};

// The thread body: run_driver_bootstrap with the report's log as its sink, then ready or
// failed exactly once, also when something inside throws.
void driver_bootstrap_job(std::string webdriver_url, std::filesystem::path data_dir, bool use_chrome,
                          const DriverBootstrapReport& report, const driver_manager::DriverDependencies& env = {});

}  // namespace ostrel::gui::background
