// Stand-ins for the services of the application state, so tests drive it without a window:
// a settable clock, recorded threads, desktop and jobs, a map environment and a repaint
// counter.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <deque>

#include "app/app_services.h"
#include "app/background_jobs.h"
#include "app/environment.h"
#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app/thread_spawner.h"
#include "core/random_source.h"
#include "os/file_dialogs.h"
#include "os/shell.h"
#include "support/runs/fast_pacing.h"

namespace ostrel::test {

// A moment given by its local calendar fields (whatever the machine's time zone).
core::SystemTime local_moment(int year, int month, int day, int hour, int minute, int second = 0);

class FakeClock final : public gui::app::Clock {
 public:
  explicit FakeClock(core::SystemTime t) : now_(t) {}
  core::SystemTime now() const override { return now_; }
  void set(core::SystemTime t) { now_ = t; }
  void advance(std::chrono::seconds d) { now_ += d; }

 private:
  core::SystemTime now_;
};

// Keeps the jobs instead of starting threads; run() runs them on the calling thread. With
// `refuse` set, every spawn fails as a system without threads would.
class RecordedThreads final : public gui::app::ThreadSpawner {
 public:
  core::Status spawn(std::function<void()> job) override {
    if (refuse) return core::make_error("не удалось создать поток: Resource temporarily unavailable");
    jobs.push_back(std::move(job));
    return core::ok_status();
  }
  bool refuse = false;
  void run() {
    auto pending = std::move(jobs);
    jobs.clear();
    for (auto& job : pending) job();
  }
  std::vector<std::function<void()>> jobs;
};

struct Notification {
  std::string title, body;
  bool operator==(const Notification&) const = default;
};

class RecordingShell final : public gui::os::Shell {
 public:
  core::Status open(std::string_view target) override {
    opened.emplace_back(target);
    if (fail_open) return core::make_error("no handler");
    return {};
  }
  void notify(std::string_view title, std::string_view body) override {
    notifications.push_back({std::string(title), std::string(body)});
  }
  std::vector<std::string> opened;
  std::vector<Notification> notifications;
  bool fail_open = false;
};

class MapEnvironment final : public gui::app::Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> values;
};

// Keeps what the jobs were handed, so a test can answer through their channels.
class RecordingJobs final : public gui::app::BackgroundJobs {
 public:
  struct Selectors {
    std::string server_url;
    std::filesystem::path data_dir;
  };
  struct Bootstrap {
    core::Sender<gui::app::DriverSetupMsg> tx;
    std::filesystem::path data_dir;
    std::string webdriver_url;
    bool use_chrome = false;
  };
  struct UpdateCheck {
    core::Sender<gui::app::UpdateCheckResult> tx;
    std::string server_url;
  };
  void start_selectors_update(std::string server_url, std::filesystem::path data_dir) override {
    selectors.push_back({std::move(server_url), std::move(data_dir)});
  }
  void start_driver_bootstrap(core::Sender<gui::app::DriverSetupMsg> tx, std::filesystem::path data_dir,
                              std::string webdriver_url, bool use_chrome, gui::app::UiContext) override {
    bootstraps.push_back({std::move(tx), std::move(data_dir), std::move(webdriver_url), use_chrome});
  }
  void start_update_check(core::Sender<gui::app::UpdateCheckResult> tx, std::string server_url,
                          gui::app::UiContext) override {
    update_checks.push_back({std::move(tx), std::move(server_url)});
  }
  std::vector<Selectors> selectors;
  std::vector<Bootstrap> bootstraps;
  std::vector<UpdateCheck> update_checks;
};

// Engines that record what the workers hand them and answer as the test sets. Every call is
// also noted in `calls`, in order ("driver", "sleep 800", "status", "broadcast", ...).
class FakeEngines final : public gui::app::RunEngines {
 public:
  FakeEngines() {
    pacer.on_sleep = [this](std::chrono::milliseconds d) { calls.push_back("sleep " + std::to_string(d.count())); };
  }
  FakeEngines(const FakeEngines&) = delete;
  FakeEngines& operator=(const FakeEngines&) = delete;

  gui::automation::BroadcastResult run_broadcast(gui::automation::JournalSink journal,
                                                 const gui::automation::BroadcastParams& params,
                                                 const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                                 const std::filesystem::path& data_dir,
                                                 const std::string& run_stamp) override;
  gui::automation::AvitoResult run_avito(gui::automation::JournalSink journal,
                                         const gui::automation::AvitoParams& params, const std::atomic<bool>& stop,
                                         const std::atomic<bool>& pause, const std::filesystem::path& data_dir,
                                         const std::string& run_stamp) override;
  core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(const gui::email_send::EmailEventSink& sink,
                                                                     const gui::email_send::EmailParams& params,
                                                                     const std::atomic<bool>& stop,
                                                                     const std::atomic<bool>& pause,
                                                                     const std::filesystem::path& data_dir,
                                                                     const std::string& run_stamp) override;
  core::Status smtp_test(const gui::email_send::SmtpConfig& account, std::string_view to, std::string_view subject,
                         std::string_view html, core::SystemTime date) override;
  core::Result<std::optional<gui::os::ChildProcess>> ensure_driver(
      const std::filesystem::path& data_dir, std::string_view url, bool firefox,
      const gui::driver_manager::DriverLogSink& sink) override;
  core::Result<std::string> driver_status(std::string_view url) override;
  core::Pacer& pacing() override { return pacer; }

  // What the calls saw.
  std::vector<std::string> calls;
  std::vector<gui::automation::BroadcastParams> broadcasts;
  std::vector<gui::automation::AvitoParams> avito_runs;
  std::vector<gui::email_send::EmailParams> campaigns;
  struct Test {
    gui::email_send::SmtpConfig account;
    std::string to, subject, html;
  };
  std::vector<Test> tests;
  std::vector<std::string> stamps;  // run stamps in call order
  std::vector<std::string> driver_urls;
  std::vector<bool> driver_firefox;
  // What the browser runs saw of the shared flags when called, and their data folders.
  std::vector<bool> stop_seen, pause_seen;
  std::vector<std::filesystem::path> data_dirs;

  // What they answer. Lines are handed to the journal, driver or event sink before answering.
  std::vector<std::string> journal_lines;
  std::vector<std::string> driver_lines;
  gui::automation::BroadcastResult broadcast_result = std::vector<core::DeliveryRecord>{};
  gui::automation::AvitoResult avito_result;
  core::Result<std::vector<core::DeliveryRecord>> email_result = std::vector<core::DeliveryRecord>{};
  core::Status test_result = core::ok_status();
  std::optional<std::string> driver_error;  // ensure_driver fails with this text
  core::Result<std::string> status_result = std::string("{\"value\":{\"ready\":true}}");
  bool throw_in_engine = false;  // the engines throw std::runtime_error("сбой движка")
  FastPacing pacer;

 private:
  void note(std::string call, const std::string& stamp);
  void saw(const std::atomic<bool>& stop, const std::atomic<bool>& pause, const std::filesystem::path& data_dir);
};

class CountingRepaints final : public gui::app::RepaintTarget {
 public:
  void request_repaint() override { ++now; }
  void request_repaint_after(std::chrono::milliseconds delay) override { delays.push_back(delay); }
  std::atomic<int> now{0};
  std::vector<std::chrono::milliseconds> delays;
};

// File dialogs that answer from a script, in order; an empty script cancels. Each call is
// recorded with its filters and suggested name.
class ScriptedFileDialogs final : public gui::os::FileDialogs {
 public:
  enum class Kind { OpenFile, OpenFiles, SaveFile };
  struct Call {
    Kind kind;
    std::vector<gui::os::FileFilter> filters;
    std::string suggested_name;
  };

  std::optional<std::filesystem::path> open_file(const std::vector<gui::os::FileFilter>& filters) override;
  std::vector<std::filesystem::path> open_files(const std::vector<gui::os::FileFilter>& filters) override;
  std::optional<std::filesystem::path> save_file(std::string_view suggested_name,
                                                 const std::vector<gui::os::FileFilter>& filters) override;

  // The answers of the next calls: one list of paths per call (empty: cancelled).
  std::deque<std::vector<std::filesystem::path>> answers;
  std::vector<Call> calls;

 private:
  std::vector<std::filesystem::path> next_answer();
};

// One set of fakes and the data folder they point the state at.
struct AppFakes {
  explicit AppFakes(std::filesystem::path data_dir);

  // The state built with these services (settings from data_dir/config.toml).
  std::unique_ptr<gui::app::OstrelApp> create();
  gui::app::AppServices services();

  std::filesystem::path data_dir;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<RecordedThreads> threads = std::make_shared<RecordedThreads>();
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
  std::shared_ptr<MapEnvironment> environment = std::make_shared<MapEnvironment>();
  std::shared_ptr<RecordingJobs> jobs = std::make_shared<RecordingJobs>();
  std::shared_ptr<FakeEngines> engines = std::make_shared<FakeEngines>();
  std::shared_ptr<core::RandomSource> random;  // none: the system's; shared by every launch
  std::shared_ptr<CountingRepaints> repaints = std::make_shared<CountingRepaints>();
  gui::app::UiContext ui{repaints};
};

// Writes config.toml for the settings (the background jobs switched off unless asked).
void write_config(const std::filesystem::path& data_dir, const core::AppConfig& config);
core::AppConfig quiet_config();

}  // namespace ostrel::test
