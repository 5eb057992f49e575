/*
 * Builds the fakes the application state is created over: a clock fixed at one local moment, a
 * data folder, and the shared fakes handed out by services(). It also has helpers that write a
 * config.toml with webdriver management, update checks and selector updates turned off.
 */
#include "support/app_fakes.h"

#include <ctime>

namespace ostrel::test {

core::SystemTime local_moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A value of -1 lets mktime work out daylight saving itself, so the result is that wall-clock
  // time in the local zone.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

AppFakes::AppFakes(std::filesystem::path dir)
    : data_dir(std::move(dir)), clock(std::make_shared<FakeClock>(local_moment(2025, 6, 14, 10, 30, 15))) {}

gui::AppServices AppFakes::services() {
  gui::AppServices s;
  s.ui = ui;
  s.data_dir = data_dir;
  s.clock = clock;
  s.threads = threads;
  s.shell = shell;
  s.environment = environment;
  s.jobs = jobs;
  s.launchers = launchers;
  return s;
}

// Each call creates a fresh state over the same fakes, including the clock.
std::unique_ptr<gui::OstrelApp> AppFakes::create() { return gui::OstrelApp::create(services()); }

void write_config(const std::filesystem::path& data_dir, const core::AppConfig& config) {
  // The folder is created first, since a fresh temporary directory has no data folder yet.
  std::filesystem::create_directories(data_dir);
  (void)config.save_to_file(data_dir / "config.toml");
}

core::AppConfig quiet_config() {
  core::AppConfig c;
  c.auto_manage_webdriver = false;
  c.check_updates = false;
  c.update_selectors = false;
  return c;
}

}  // namespace ostrel::test
