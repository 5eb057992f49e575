/*
 * Runs the driver bootstrap and turns its outcome into exactly one report callback.
 * run_driver_bootstrap picks the browser, normalises the address and hands the work to
 * ensure_and_spawn. driver_bootstrap_job wraps that call: it forwards log lines to the report and
 * catches exceptions, so a returned error and a thrown one both end in report.failed.
 */
#include "background/driver_bootstrap.h"

#include "driver_manager/address_rules.h"

namespace ostrel::gui::background {

core::Result<std::optional<os::ChildProcess>> run_driver_bootstrap(std::string_view webdriver_url,
                                                                   const std::filesystem::path& data_dir,
                                                                   bool use_chrome,
                                                                   const driver_manager::DriverLogSink& sink,
                                                                   const driver_manager::DriverDependencies& env) {
  const bool firefox = !use_chrome;
  const std::string url = driver_manager::normalize_webdriver_url(webdriver_url, firefox);
  // No required Chrome version is passed, so ensure_and_spawn gets std::nullopt for it.
  return driver_manager::ensure_and_spawn(data_dir, url, firefox, std::nullopt, sink, env);
}

void driver_bootstrap_job(std::string webdriver_url, std::filesystem::path data_dir, bool use_chrome,
                          const DriverBootstrapReport& report, const driver_manager::DriverDependencies& env) {
  // The outcome is settled first, so a throwing callback can never bring a second report.
  std::optional<std::optional<os::ChildProcess>> started;
  // Stays empty only on the path where started receives a value.
  std::string failure;
  try {
    // Log lines are forwarded only when the report has a log callback; without one they are
    // dropped.
    const driver_manager::DriverLogSink sink = [&report](std::string_view line) {
      if (report.log) report.log(std::string(line));
    };
    auto result = run_driver_bootstrap(webdriver_url, data_dir, use_chrome, sink, env);
    if (result) {
      // Set even when the inner optional is empty, because a driver already listened or the
      // address is not local; that still counts as ready.
      started.emplace(std::move(result).value());
    } else {
      failure = result.error().display();
    }
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  // The callbacks run outside the try block, so an exception thrown by ready or failed reaches the
  // caller rather than becoming a second, failed report.
  if (started) {
    if (report.ready) report.ready(std::move(*started));
  } else if (report.failed) {
    report.failed(failure);
  }
}

}  // namespace ostrel::gui::background
