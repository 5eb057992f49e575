/*
 * Wraps the product's engine functions behind the RunEngines interface. Each override forwards its
 * arguments unchanged to the matching free function in automation, email_send or driver_manager.
 * It adds the member of the held ProductEngineDependencies that fits that call: browser for
 * messenger and Avito runs, email for campaigns, smtp for the test letter and driver for
 * provisioning. The object owns those dependencies for its whole life, so what pacing() returns
 * stays valid as long as the shared engine does.
 */
#include "app/run_engines.h"

#include "automation/run_entry.h"
#include "email_send/smtp_test.h"

namespace ostrel::gui::app {
namespace {

// Kept in the anonymous namespace, so callers reach it only through make_product_run_engines and
// the RunEngines interface.
class ProductRunEngines final : public RunEngines {
 public:
  explicit ProductRunEngines(ProductEngineDependencies settings) : settings_(std::move(settings)) {}

  automation::BroadcastResult run_broadcast(automation::JournalSink journal, const automation::BroadcastParams& params,
                                            const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                            const std::filesystem::path& data_dir,
                                            const std::string& run_stamp) override {
    return gui::automation::run_broadcast(std::move(journal), params, stop, pause, data_dir, run_stamp,
                                          settings_.browser);
  }
  // Avito runs share the same browser dependencies as the messenger broadcast.
  automation::AvitoResult run_avito(automation::JournalSink journal, const automation::AvitoParams& params,
                                    const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                    const std::filesystem::path& data_dir, const std::string& run_stamp) override {
    return gui::automation::run_avito(std::move(journal), params, stop, pause, data_dir, run_stamp, settings_.browser);
  }
  core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(
      const email_send::EmailEventSink& sink, const email_send::EmailParams& params, const std::atomic<bool>& stop,
      const std::atomic<bool>& pause, const std::filesystem::path& data_dir, const std::string& run_stamp) override {
    return gui::email_send::run_email_campaign(sink, params, stop, pause, data_dir, run_stamp, settings_.email);
  }
  core::Status smtp_test(const email_send::SmtpConfig& account, std::string_view to, std::string_view subject,
                         std::string_view html, core::SystemTime date) override {
    return gui::email_send::smtp_test(account, to, subject, html, date, settings_.smtp);
  }
  core::Result<std::optional<os::ChildProcess>> ensure_driver(const std::filesystem::path& data_dir,
                                                              std::string_view url, bool firefox,
                                                              const driver_manager::DriverLogSink& sink) override {
    return driver_manager::ensure_and_spawn(data_dir, url, firefox, std::nullopt, sink, settings_.driver);
  }
  // Takes no dependencies: the status check goes straight to the URL given.
  core::Result<std::string> driver_status(std::string_view url) override {
    return driver_manager::check_webdriver_http_status(url);
  }
  // The reference points into settings_.browser, so callers must not keep it past the engine's
  // lifetime.
  core::Pacer& pacing() override { return settings_.browser.pace(); }

 private:
  ProductEngineDependencies settings_;
};

}  // namespace

// Moves the dependencies into the new engine, which then owns them.
std::shared_ptr<RunEngines> make_product_run_engines(ProductEngineDependencies settings) {
  return std::make_shared<ProductRunEngines>(std::move(settings));
}

}  // namespace ostrel::gui::app
