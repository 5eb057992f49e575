// The three short jobs beside the UI: the selectors download, the start-up driver bootstrap
// and the update check. Each runs on a detached thread and reports only through what it is
// handed here.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/messages.h"
#include "app/thread_spawner.h"
#include "app/ui_context.h"
#include "core/channel.h"

namespace ostrel::gui::app {

class BackgroundJobs {
 public:
  virtual ~BackgroundJobs() = default;
  // Fetches the selectors file from the product server into data_dir/selectors.json;
  // reports nothing.
  virtual void start_selectors_update(std::string server_url, std::filesystem::path data_dir) = 0;
  // Makes sure a WebDriver server listens at the configured address: any number of
  // DriverSetupMsg::Log lines, then one Ready or Failed, each followed by a repaint request.
  virtual void start_driver_bootstrap(core::Sender<DriverSetupMsg> tx, std::filesystem::path data_dir,
                                      std::string webdriver_url, bool use_chrome, UiContext ui) = 0;
  // Asks the product server for a newer version and sends one result, then a repaint request.
  virtual void start_update_check(core::Sender<UpdateCheckResult> tx, std::string server_url, UiContext ui) = 0;
};

// The product's jobs, on threads from `threads`.
std::shared_ptr<BackgroundJobs> make_background_jobs(std::shared_ptr<ThreadSpawner> threads);

}  // namespace ostrel::gui::app
