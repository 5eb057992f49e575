/*
 * Starts the web driver for the GUI: normalizes the given URL for the chosen browser, then hands
 * over to ensure_and_spawn without an optional override argument.
 */
#include "services/driver_bootstrap.h"

#include "driver_url.h"

namespace ostrel::gui {

core::Result<std::optional<platform::ChildProcess>> run_driver_bootstrap(std::string_view webdriver_url,
                                                                         const std::filesystem::path& data_dir,
                                                                         bool use_chrome, const DriverLogSink& sink,
                                                                         const DriverEnvironment& env) {
  // The single use_chrome switch is flipped once so that URL normalization and spawning both get
  // the same flag.
  const bool firefox = !use_chrome;
  const std::string url = normalize_webdriver_url(webdriver_url, firefox);
  return ensure_and_spawn(data_dir, url, firefox, std::nullopt, sink, env);
}

}  // namespace ostrel::gui
