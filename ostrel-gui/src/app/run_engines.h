// What the run workers call outside themselves: the browser and e-mail engines, driver
// provisioning, the driver's /status and the pause after a driver start. Tests put their own
// in; the program uses the product's.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/run_dependencies.h"
#include "automation/run_loops.h"
#include "automation/run_params.h"
#include "core/pacer.h"
#include "core/report.h"
#include "core/result.h"
#include "driver_manager/dependencies.h"
#include "driver_manager/process.h"
#include "email_send/campaign.h"
#include "email_send/email_params.h"
#include "email_send/smtp_transport.h"
#include "os/child_process.h"

namespace ostrel::gui::app {

class RunEngines {
 public:
  virtual ~RunEngines() = default;

  virtual automation::BroadcastResult run_broadcast(automation::JournalSink journal,
                                                    const automation::BroadcastParams& params,
                                                    const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                                    const std::filesystem::path& data_dir,
                                                    const std::string& run_stamp) = 0;
  virtual automation::AvitoResult run_avito(automation::JournalSink journal, const automation::AvitoParams& params,
                                            const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                            const std::filesystem::path& data_dir, const std::string& run_stamp) = 0;
  virtual core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(
      const email_send::EmailEventSink& sink, const email_send::EmailParams& params, const std::atomic<bool>& stop,
      const std::atomic<bool>& pause, const std::filesystem::path& data_dir, const std::string& run_stamp) = 0;
  virtual core::Status smtp_test(const email_send::SmtpConfig& account, std::string_view to, std::string_view subject,
                                 std::string_view html, core::SystemTime date) = 0;

  // Makes sure a driver listens on a local URL's port; the process when one was started.
  virtual core::Result<std::optional<os::ChildProcess>> ensure_driver(const std::filesystem::path& data_dir,
                                                                      std::string_view url, bool firefox,
                                                                      const driver_manager::DriverLogSink& sink) = 0;
  virtual core::Result<std::string> driver_status(std::string_view url) = 0;
  // The waits of the workers themselves.
  virtual core::Pacer& pacing() = 0;
};

// Where the product's engines reach out: the defaults are the real sites, services and waits.
struct ProductEngineDependencies {
  automation::RunDependencies browser;        // messenger and Avito runs
  driver_manager::DriverDependencies driver;  // provisioning before a run
  email_send::EmailRunDependencies email;     // campaigns
  email_send::SmtpTransportOptions smtp;      // the SMTP test letter
};

std::shared_ptr<RunEngines> make_product_run_engines(ProductEngineDependencies settings = {});

}  // namespace ostrel::gui::app
