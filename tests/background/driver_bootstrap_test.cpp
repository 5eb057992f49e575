// The driver bootstrap: Debian's chromedriver started on the typed port, a taken port and a
// remote address start nothing, and the job reports exactly once.
#include <gtest/gtest.h>

#include "background/driver_bootstrap.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::background {
namespace {

struct Lines {
  // Keeps each logged line; the sink captures this, so the object must outlive calls given its
  // sink.
  std::vector<std::string> lines;
  driver_manager::DriverLogSink sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

TEST(DriverBootstrap, StartsDebiansChromedriverThenUsesTheTakenPort) {
  test::DriverFixture f;
  const std::string chrome = "156.0.8078.149";
  f.chrome.version = chrome;
  f.serve_chromedriver_build(chrome, test::real_chromedriver_bytes());
  const uint16_t port = test::free_port();
  const std::string typed = "http://127.0.0.1:" + std::to_string(port) + "/";

  Lines first;
  // The fixture serves a driver build matching the browser version set above, so the call is
  // expected to start a process.
  auto started = run_driver_bootstrap(typed, f.data.path(), true, first.sink(), f.env());
  ASSERT_TRUE(started.ok()) << started.error().full();
  ASSERT_TRUE(started->has_value());
  // The started process is moved out and killed at the end of the test.
  auto driver = std::move(**started);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.front(), "Скачивание / проверка WebDriver…");
  // The driver answers on the typed port, here without the trailing slash.
  EXPECT_TRUE(driver_manager::check_webdriver_http_status("http://127.0.0.1:" + std::to_string(port)).ok());

  Lines second;
  // A second run on the same address finds the port taken, succeeds with nothing started, and logs
  // one line about it.
  auto taken = run_driver_bootstrap(typed, f.data.path(), true, second.sink(), f.env());
  ASSERT_TRUE(taken.ok()) << taken.error().full();
  EXPECT_FALSE(taken->has_value());
  EXPECT_EQ(second.lines, std::vector<std::string>{"Порт " + std::to_string(port) +
                                                   " уже занят — считаем, что драйвер уже запущен."});
  // Kill, then wait for the child before the fixture goes away.
  EXPECT_TRUE(driver.kill().ok());
  (void)driver.wait();
}

TEST(DriverBootstrap, RemoteAddressStartsNothingAndFailuresAreErrors) {
  test::DriverFixture f;
  Lines remote;
  // A non-local address is not an error; nothing starts and one line says automatic download is
  // off.
  auto r = run_driver_bootstrap("http://192.168.1.20:4444", f.data.path(), false, remote.sink(), f.env());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(remote.lines, std::vector<std::string>{"WebDriver не localhost — авто-загрузка отключена."});

  // Chrome wanted, none installed and nothing to download: an error with a display text.
  f.chrome.version = std::nullopt;
  Lines failed;
  // Without a scheme the address still counts as local, so the missing browser yields an error
  // instead of a skip.
  auto e = run_driver_bootstrap("127.0.0.1:" + std::to_string(test::free_port()), f.data.path(), true, failed.sink(),
                                f.env());
  ASSERT_FALSE(e.ok());
  EXPECT_FALSE(e.error().display().empty());
}

TEST(DriverBootstrap, JobReportsExactlyOnce) {
  test::DriverFixture f;
  struct Seen {
    std::vector<std::string> log;
    int ready = 0;
    std::vector<std::string> failed;
    bool driver = false;
  };
  // All three callbacks write into one Seen by reference, so it must outlive the job.
  auto report_into = [](Seen& seen) {
    DriverBootstrapReport r;
    r.log = [&seen](std::string line) { seen.log.push_back(std::move(line)); };
    r.ready = [&seen](std::optional<os::ChildProcess> d) {
      ++seen.ready;
      seen.driver = d.has_value();
    };
    r.failed = [&seen](std::string e) { seen.failed.push_back(std::move(e)); };
    return r;
  };

  Seen remote;
  // Checked right after the call, so the job has reported by the time it returns.
  driver_bootstrap_job("http://192.168.1.20:4444", f.data.path(), true, report_into(remote), f.env());
  EXPECT_EQ(remote.log, std::vector<std::string>{"WebDriver не localhost — авто-загрузка отключена."});
  EXPECT_EQ(remote.ready, 1);
  EXPECT_FALSE(remote.driver);
  EXPECT_TRUE(remote.failed.empty());

  f.chrome.version = std::nullopt;
  Seen failed;
  driver_bootstrap_job("http://127.0.0.1:" + std::to_string(test::free_port()), f.data.path(), true,
                       report_into(failed), f.env());
  // A failure calls failed once and never ready.
  EXPECT_EQ(failed.ready, 0);
  ASSERT_EQ(failed.failed.size(), 1u);
  EXPECT_FALSE(failed.failed[0].empty());

  // A log consumer that throws ends the job with one failure.
  Seen thrown;
  DriverBootstrapReport r = report_into(thrown);
  // The throwing log callback turns the run into one failure carrying the exception's message.
  r.log = [](std::string) { throw std::runtime_error("sink gone"); };
  driver_bootstrap_job("http://192.168.1.20:4444", f.data.path(), true, r, f.env());
  EXPECT_EQ(thrown.ready, 0);
  EXPECT_EQ(thrown.failed, std::vector<std::string>{"sink gone"});
}
}  // namespace
}  // namespace ostrel::gui::background
