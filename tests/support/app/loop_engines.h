// Run engines whose broadcast is the product's loop over a scripted session and page
// dialogues, for tests of the application state over the real loop.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "automation/run_loops.h"
#include "core/run_files.h"
#include "support/app/app_fakes.h"
#include "support/runs/avito_run.h"
#include "support/runs/broadcast_run.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/scripted_random.h"

namespace ostrel::test {

// Engines whose broadcast is the product's loop over a scripted session and page dialogues.
class LoopEngines final : public gui::app::RunEngines {
 public:
  // The pacer's local time is set to the same moment as the fake clock that AppFakes builds, so
  // runs over this loop and the state see one time.
  LoopEngines() { pace.set_local_time(core::LocalTime{2025, 6, 14, 10, 30, 15}); }

  // Each dependency points at a member of this object, so a test scripts the session, dialogues,
  // pacing and random values before a run starts and reads them afterwards. The object must
  // outlive the run, because the loop holds only pointers.
  gui::automation::BroadcastResult run_broadcast(gui::automation::JournalSink journal,
                                                 const gui::automation::BroadcastParams& params,
                                                 const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                                 const std::filesystem::path& data_dir,
                                                 const std::string& run_stamp) override {
    gui::automation::RunDependencies env;
    env.pacing = &pace;
    env.random = &random;
    env.dialogues = &dialogues;
    // The run's files are named from the data folder, the broadcast kind and the stamp the state
    // passes in, so a test can find them with the same call.
    const core::RunFiles files = core::run_files(data_dir, core::RunKind::Broadcast, run_stamp);
    const gui::automation::RunContext run{stop, pause, journal, data_dir, run_stamp, env, files};
    return gui::automation::broadcast_loop(params, session, run);
  }
  gui::automation::AvitoResult run_avito(gui::automation::JournalSink journal,
                                         const gui::automation::AvitoParams& params, const std::atomic<bool>& stop,
                                         const std::atomic<bool>& pause, const std::filesystem::path& data_dir,
                                         const std::string& run_stamp) override {
    // The Avito loop gets no dialogues, only pacing and random values, and it runs against the
    // fake site rather than the session.
    gui::automation::RunDependencies env;
    env.pacing = &pace;
    env.random = &random;
    const core::RunFiles files = core::run_files(data_dir, core::RunKind::Avito, run_stamp);
    const gui::automation::RunContext run{stop, pause, journal, data_dir, run_stamp, env, files};
    return gui::automation::avito_loop(params, avito_site, run);
  }
  // The e-mail campaign and SMTP test both return an error, so a test over these engines that
  // starts either one sees a failure and no sends.
  core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(const gui::email_send::EmailEventSink&,
                                                                     const gui::email_send::EmailParams&,
                                                                     const std::atomic<bool>&, const std::atomic<bool>&,
                                                                     const std::filesystem::path&,
                                                                     const std::string&) override {
    return core::make_error("not in this test");
  }
  core::Status smtp_test(const gui::email_send::SmtpConfig&, std::string_view, std::string_view, std::string_view,
                         core::SystemTime) override {
    return core::make_error("not in this test");
  }
  // No driver process is started: success is reported with no child process.
  core::Result<std::optional<gui::os::ChildProcess>> ensure_driver(const std::filesystem::path&, std::string_view, bool,
                                                                   const gui::driver_manager::DriverLogSink&) override {
    return std::optional<gui::os::ChildProcess>();
  }
  // The driver status is always an empty JSON object.
  core::Result<std::string> driver_status(std::string_view) override { return std::string("{}"); }
  // This is the same pacer the loops wait through, so pauses asked for by the state also go
  // through the fast fake.
  core::Pacer& pacing() override { return pace; }

  // These fields are public so that tests can script them and inspect them after a run.
  broadcast_run::FakeSession session;
  broadcast_run::ScriptedDialogues dialogues;
  avito_run::FakeAvito avito_site;
  FastPacing pace;
  ScriptedRandom random;
};

// The application state over the fakes and `engines`, with the quiet settings written.
inline std::unique_ptr<gui::app::OstrelApp> app_over(AppFakes& fakes, std::shared_ptr<LoopEngines> engines) {
  // The quiet settings are written before the state is created, in the same order as
  // AppTest::build_app.
  write_config(fakes.data_dir, quiet_config());
  auto services = fakes.services();
  // This replaces the engines in the fakes' services. The state and the test share ownership, so
  // the test's pointer stays valid for scripting and checks.
  services.engines = std::move(engines);
  return gui::app::OstrelApp::create(std::move(services));
}

}  // namespace ostrel::test
