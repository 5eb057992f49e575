#include "app/background_jobs.h"

namespace ostrel::gui {
namespace {

// No job is wired in yet: the bootstrap and the update check never answer, so the driver
// status keeps its "checking" text and no banner appears.
class QuietBackgroundJobs final : public BackgroundJobs {
 public:
  explicit QuietBackgroundJobs(std::shared_ptr<ThreadSpawner> threads) : threads_(std::move(threads)) {}
  void start_selectors_update(std::string, std::filesystem::path) override {}
  void start_driver_bootstrap(core::Sender<DriverSetupMsg>, std::filesystem::path, std::string, bool,
                              UiContext) override {}
  void start_update_check(core::Sender<UpdateCheckResult>, std::string, UiContext) override {}

 private:
  std::shared_ptr<ThreadSpawner> threads_;
};

}  // namespace

std::shared_ptr<BackgroundJobs> make_background_jobs(std::shared_ptr<ThreadSpawner> threads) {
  return std::make_shared<QuietBackgroundJobs>(std::move(threads));
}

}  // namespace ostrel::gui
