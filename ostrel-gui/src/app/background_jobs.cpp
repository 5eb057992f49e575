/*
 * Runs the product's background jobs on threads taken from an injected spawner. Each job captures
 * its arguments by value and reports back only through the channel sender and UI context it is
 * handed. When the spawner refuses to start a thread, a kept copy of the sender delivers a failure
 * result instead, so the UI still gets an answer.
 */
#include "app/background_jobs.h"

#include "background/driver_bootstrap.h"
#include "background/selectors_download.h"
#include "background/update_check.h"

namespace ostrel::gui::app {
namespace {

class ProductBackgroundJobs final : public BackgroundJobs {
 public:
  explicit ProductBackgroundJobs(std::shared_ptr<ThreadSpawner> threads) : threads_(std::move(threads)) {}

  // Neither the spawn status nor the download result is read, so a failure here reaches no one.
  void start_selectors_update(std::string server_url, std::filesystem::path data_dir) override {
    (void)threads_->spawn([server_url = std::move(server_url), data_dir = std::move(data_dir)] {
      (void)background::download_selectors(server_url, data_dir);
    });
  }

  void start_driver_bootstrap(core::Sender<DriverSetupMsg> tx, std::filesystem::path data_dir,
                              std::string webdriver_url, bool use_chrome, UiContext ui) override {
    // The copy is kept because tx is moved into the thread's lambda; if the spawn fails, this copy
    // can still tell the UI.
    const core::Sender<DriverSetupMsg> refused = tx;
    const core::Status started = threads_->spawn(
        [tx = std::move(tx), data_dir = std::move(data_dir), url = std::move(webdriver_url), use_chrome, ui] {
          // A send the UI no longer takes is dropped and the bootstrap goes on.
          const background::DriverBootstrapReport report{
              [&](std::string line) {
                // Each log line is followed by a repaint request, so the setup text updates as it
                // arrives.
                tx.send(DriverSetupMsg{DriverSetupMsg::Log{std::move(line)}});
                ui.request_repaint();
              },
              [&](std::optional<os::ChildProcess> driver) {
                tx.send(DriverSetupMsg{DriverSetupMsg::Ready{std::move(driver)}});
              },
              [&](std::string error_text) { tx.send(DriverSetupMsg{DriverSetupMsg::Failed{std::move(error_text)}}); },
          };
          // The report's callbacks capture tx and ui by reference, which holds because both live
          // in this lambda for the whole blocking call.
          background::driver_bootstrap_job(url, data_dir, use_chrome, report);
          // One more repaint after the job returns, whichever of Ready or Failed it sent.
          ui.request_repaint();
        });
    // With no thread started, the spawn error's display text becomes the Failed message and the UI
    // is asked to repaint.
    if (!started.ok()) {
      refused.send(DriverSetupMsg{DriverSetupMsg::Failed{started.error().display()}});
      ui.request_repaint();
    }
  }

  // The same pattern as the bootstrap: a copy of the sender is kept for the case where no thread
  // can be started.
  void start_update_check(core::Sender<UpdateCheckResult> tx, std::string server_url, UiContext ui) override {
    const core::Sender<UpdateCheckResult> refused = tx;
    // No thread: the check simply finds nothing this time.
    if (!threads_
             ->spawn([tx = std::move(tx), server_url = std::move(server_url), ui = std::move(ui)] {
               // The blocking check's result is sent as is, and the repaint comes after it, so the
               // UI reads the result on its next frame.
               tx.send(background::update::check_blocking(server_url));
               ui.request_repaint();
             })
             .ok())
      refused.send(std::nullopt);
  }

 private:
  std::shared_ptr<ThreadSpawner> threads_;
};

}  // namespace

std::shared_ptr<BackgroundJobs> make_background_jobs(std::shared_ptr<ThreadSpawner> threads) {
  return std::make_shared<ProductBackgroundJobs>(std::move(threads));
}

}  // namespace ostrel::gui::app
