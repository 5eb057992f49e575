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

#include "app/app_services.h"
#include "app/ostrel_app.h"

namespace ostrel::test {

// A moment given by its local calendar fields (whatever the machine's time zone).
core::SystemTime local_moment(int year, int month, int day, int hour, int minute, int second = 0);

class FakeClock final : public gui::Clock {
 public:
  explicit FakeClock(core::SystemTime t) : now_(t) {}
  core::SystemTime now() const override { return now_; }
  void set(core::SystemTime t) { now_ = t; }
  void advance(std::chrono::seconds d) { now_ += d; }

 private:
  core::SystemTime now_;
};

// Keeps the jobs instead of starting threads; run() runs them on the calling thread.
class RecordedThreads final : public gui::ThreadSpawner {
 public:
  void spawn(std::function<void()> job) override { jobs.push_back(std::move(job)); }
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

class RecordingShell final : public gui::platform::Shell {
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

class MapEnvironment final : public gui::Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> values;
};

// Keeps what the jobs were handed, so a test can answer through their channels.
class RecordingJobs final : public gui::BackgroundJobs {
 public:
  struct Selectors {
    std::string server_url;
    std::filesystem::path data_dir;
  };
  struct Bootstrap {
    core::Sender<gui::DriverSetupMsg> tx;
    std::filesystem::path data_dir;
    std::string webdriver_url;
    bool use_chrome = false;
  };
  struct UpdateCheck {
    core::Sender<gui::UpdateCheckResult> tx;
    std::string server_url;
  };
  void start_selectors_update(std::string server_url, std::filesystem::path data_dir) override {
    selectors.push_back({std::move(server_url), std::move(data_dir)});
  }
  void start_driver_bootstrap(core::Sender<gui::DriverSetupMsg> tx, std::filesystem::path data_dir,
                              std::string webdriver_url, bool use_chrome, gui::UiContext) override {
    bootstraps.push_back({std::move(tx), std::move(data_dir), std::move(webdriver_url), use_chrome});
  }
  void start_update_check(core::Sender<gui::UpdateCheckResult> tx, std::string server_url, gui::UiContext) override {
    update_checks.push_back({std::move(tx), std::move(server_url)});
  }
  std::vector<Selectors> selectors;
  std::vector<Bootstrap> bootstraps;
  std::vector<UpdateCheck> update_checks;
};

// Records the starts; each may run a test's own action on the state (a refusal, say).
class RecordingLaunchers final : public gui::RunLaunchers {
 public:
  void start_broadcast(gui::OstrelApp& app, const gui::UiContext&) override {
    ++broadcasts;
    if (on_broadcast) on_broadcast(app);
  }
  void start_email_campaign(gui::OstrelApp& app, const gui::UiContext&) override {
    ++email_campaigns;
    if (on_email) on_email(app);
  }
  int broadcasts = 0;
  int email_campaigns = 0;
  std::function<void(gui::OstrelApp&)> on_broadcast;
  std::function<void(gui::OstrelApp&)> on_email;
};

class CountingRepaints final : public gui::RepaintTarget {
 public:
  void request_repaint() override { ++now; }
  void request_repaint_after(std::chrono::milliseconds delay) override { delays.push_back(delay); }
  std::atomic<int> now{0};
  std::vector<std::chrono::milliseconds> delays;
};

// One set of fakes and the data folder they point the state at.
struct AppFakes {
  explicit AppFakes(std::filesystem::path data_dir);

  // The state built with these services (settings from data_dir/config.toml).
  std::unique_ptr<gui::OstrelApp> create();
  gui::AppServices services();

  std::filesystem::path data_dir;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<RecordedThreads> threads = std::make_shared<RecordedThreads>();
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<MapEnvironment> environment = std::make_shared<MapEnvironment>();
  std::shared_ptr<RecordingJobs> jobs = std::make_shared<RecordingJobs>();
  std::shared_ptr<RecordingLaunchers> launchers = std::make_shared<RecordingLaunchers>();
  std::shared_ptr<CountingRepaints> repaints = std::make_shared<CountingRepaints>();
  gui::UiContext ui{repaints};
};

// Writes config.toml for the settings (the background jobs switched off unless asked).
void write_config(const std::filesystem::path& data_dir, const core::AppConfig& config);
core::AppConfig quiet_config();

}  // namespace ostrel::test
