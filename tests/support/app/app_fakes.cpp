/*
 * Implements the recording services for application tests: a helper turning local calendar fields
 * into a moment, file dialogs answering from a queue, the bundle that hands every recording object
 * to the application as its services, and config helpers. It also holds engines that note each
 * call and answer with values the test sets. Engine calls note a name and run stamp in order, can
 * throw on demand, and hand scripted lines to the given sink before returning.
 */
#include "support/app/app_fakes.h"
#include "app/random_maker.h"

#include <ctime>
#include <stdexcept>

namespace ostrel::test {

core::SystemTime local_moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // tm_isdst -1 lets mktime decide whether daylight saving applies, so the fields read as
  // wall-clock time in the machine's zone; mktime also normalises out-of-range fields.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::vector<std::filesystem::path> ScriptedFileDialogs::next_answer() {
  if (answers.empty()) return {};
  auto a = std::move(answers.front());
  answers.pop_front();
  return a;
}

std::optional<std::filesystem::path> ScriptedFileDialogs::open_file(const std::vector<gui::os::FileFilter>& filters) {
  calls.push_back({Kind::OpenFile, filters, {}});
  auto a = next_answer();
  // An empty answer is a cancel; from a longer list only the first path is used for single-file
  // dialogs.
  if (a.empty()) return std::nullopt;
  return a.front();
}

std::vector<std::filesystem::path> ScriptedFileDialogs::open_files(const std::vector<gui::os::FileFilter>& filters) {
  calls.push_back({Kind::OpenFiles, filters, {}});
  return next_answer();
}

std::optional<std::filesystem::path> ScriptedFileDialogs::save_file(std::string_view suggested_name,
                                                                    const std::vector<gui::os::FileFilter>& filters) {
  // The suggested name is recorded only for save dialogs; open calls record it empty.
  calls.push_back({Kind::SaveFile, filters, std::string(suggested_name)});
  auto a = next_answer();
  if (a.empty()) return std::nullopt;
  return a.front();
}

AppFakes::AppFakes(std::filesystem::path dir)
    : data_dir(std::move(dir)), clock(std::make_shared<FakeClock>(local_moment(2025, 6, 14, 10, 30, 15))) {}

// Each call builds a fresh services value sharing the same recording objects, so a test can create
// the app several times and still inspect one set of records.
gui::app::AppServices AppFakes::services() {
  gui::app::AppServices s;
  s.ui = ui;
  s.data_dir = data_dir;
  s.clock = clock;
  s.threads = threads;
  s.shell = shell;
  s.dialogs = dialogs;
  s.environment = environment;
  s.jobs = jobs;
  s.engines = engines;
  // Without a random source make_random stays unset in the services.
  if (random) {
    // Every launch draws from the test's one source, so scripted draws run on across launches.
    s.make_random = std::make_shared<gui::app::RandomMaker>([random = random]() -> std::unique_ptr<core::RandomSource> {
      // Each launch gets its own wrapper forwarding below() to the shared source, so destroying
      // one launch's source leaves the test's source alive.
      struct Borrowed final : core::RandomSource {
        std::shared_ptr<core::RandomSource> source;
        uint64_t below(uint64_t n) override { return source->below(n); }
      };
      auto b = std::make_unique<Borrowed>();
      b->source = random;
      return b;
    });
  }
  return s;
}

std::unique_ptr<gui::app::OstrelApp> AppFakes::create() { return gui::app::OstrelApp::create(services()); }

void write_config(const std::filesystem::path& data_dir, const core::AppConfig& config) {
  // The folder is made first so the save can write the file.
  std::filesystem::create_directories(data_dir);
  (void)config.save_to_file(data_dir / "config.toml");
}

core::AppConfig quiet_config() {
  // Turns off WebDriver management, the update check and the selector update, so creating the app
  // starts none of those background jobs.
  core::AppConfig c;
  c.auto_manage_webdriver = false;
  c.check_updates = false;
  c.update_selectors = false;
  return c;
}

void FakeEngines::note(std::string call, const std::string& stamp) {
  calls.push_back(std::move(call));
  stamps.push_back(stamp);
  // The call and stamp are recorded before the throw, so a test sees which engine was reached even
  // when it fails.
  if (throw_in_engine) throw std::runtime_error("сбой движка");
}

void FakeEngines::saw(const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                      const std::filesystem::path& data_dir) {
  stop_seen.push_back(stop.load());
  pause_seen.push_back(pause.load());
  data_dirs.push_back(data_dir);
}

gui::automation::BroadcastResult FakeEngines::run_broadcast(
    gui::automation::JournalSink journal, const gui::automation::BroadcastParams& params, const std::atomic<bool>& stop,
    const std::atomic<bool>& pause, const std::filesystem::path& data_dir, const std::string& run_stamp) {
  broadcasts.push_back(params);
  saw(stop, pause, data_dir);
  note("broadcast", run_stamp);
  for (const std::string& line : journal_lines) journal(line);
  return broadcast_result;
}

gui::automation::AvitoResult FakeEngines::run_avito(gui::automation::JournalSink journal,
                                                    const gui::automation::AvitoParams& params,
                                                    const std::atomic<bool>& stop, const std::atomic<bool>& pause,
                                                    const std::filesystem::path& data_dir,
                                                    const std::string& run_stamp) {
  avito_runs.push_back(params);
  saw(stop, pause, data_dir);
  note("avito", run_stamp);
  for (const std::string& line : journal_lines) journal(line);
  return avito_result;
}

core::Result<std::vector<core::DeliveryRecord>> FakeEngines::run_email_campaign(
    const gui::email_send::EmailEventSink& sink, const gui::email_send::EmailParams& params, const std::atomic<bool>&,
    const std::atomic<bool>&, const std::filesystem::path&, const std::string& run_stamp) {
  campaigns.push_back(params);
  note("email", run_stamp);
  // Each journal line is passed to the sink paired with its index and the sent status.
  for (size_t i = 0; i < journal_lines.size(); ++i)
    sink(journal_lines[i], gui::email_send::EmailStatusEvent{i, gui::email_send::kEmailSent});
  return email_result;
}

core::Status FakeEngines::smtp_test(const gui::email_send::SmtpConfig& account, std::string_view to,
                                    std::string_view subject, std::string_view html, core::SystemTime) {
  tests.push_back({account, std::string(to), std::string(subject), std::string(html)});
  // The SMTP test notes an empty run stamp, which keeps stamps aligned one to one with calls.
  note("smtp test", "");
  return test_result;
}

core::Result<std::optional<gui::os::ChildProcess>> FakeEngines::ensure_driver(
    const std::filesystem::path&, std::string_view url, bool firefox, const gui::driver_manager::DriverLogSink& sink) {
  driver_urls.emplace_back(url);
  driver_firefox.push_back(firefox);
  calls.emplace_back("driver");
  for (const std::string& line : driver_lines) sink(line);
  // Driver lines reach the sink before an error is returned; on success no process is handed back.
  if (driver_error) return core::make_error(*driver_error);
  return std::optional<gui::os::ChildProcess>{};
}

core::Result<std::string> FakeEngines::driver_status(std::string_view) {
  calls.emplace_back("status");
  return status_result;
}

}  // namespace ostrel::test
