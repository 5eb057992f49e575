/*
 * Sets up browser tests of whole broadcasts in two steps: one writes config.toml pointing at the
 * harness's chromedriver, the other builds the state from the fakes but with system threads and
 * the product's engines aimed at the page server.
 */
#include "support/browser/browser_app.h"

#include "app/run_engines.h"
#include "app/thread_spawner.h"
#include "support/browser/browser_harness.h"
#include "support/servers/page_server.h"

namespace ostrel::test {

void write_browser_broadcast_config(const BrowserHarness& harness, const std::filesystem::path& data_dir,
                                    const std::function<void(core::AppConfig&)>& adjust) {
  // Starting from quiet_config keeps the background jobs off; only what a broadcast depends on is
  // overridden, and `adjust` runs last so a test can change any of it.
  core::AppConfig config = quiet_config();
  config.webdriver_url = harness.driver_url();
  config.auto_manage_webdriver = true;
  config.persistent_browser_profile = false;
  config.notify_on_finish = false;
  // Equal bounds leave no range to draw from, so every pause is one second.
  config.pause_min = 1;
  config.pause_max = 1;
  if (adjust) adjust(config);
  write_config(data_dir, config);
}

std::unique_ptr<gui::app::OstrelApp> create_browser_broadcast_app(AppFakes& fakes, const PageServer& site,
                                                                  FastPacing& pacing) {
  gui::app::ProductEngineDependencies engine_settings;
  engine_settings.browser.pacing = &pacing;
  // All three messenger sites are the page server's root, so every messenger opens the same fake
  // site.
  engine_settings.browser.sites = gui::automation::MessengerSites{site.url(""), site.url(""), site.url("")};
  // Provisioning must find the port taken; any download would go nowhere.
  engine_settings.driver.hosts = gui::driver_manager::DriverHosts::at_origin("https://127.0.0.1:9", {});
  gui::app::AppServices services = fakes.services();
  // Real threads, since RecordedThreads would keep the worker's job until a test called run().
  services.threads = std::make_shared<gui::app::SystemThreadSpawner>();
  services.engines = gui::app::make_product_run_engines(engine_settings);
  return gui::app::OstrelApp::create(services);
}

}  // namespace ostrel::test
