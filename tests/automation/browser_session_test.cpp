// Session opening rules that need no browser: the version-mismatch markers and the version.
#include <gtest/gtest.h>

#include "automation/browser_session.h"
#include "automation/run_entry.h"
#include "core/fs_path.h"
#include "driver_manager/process.h"
#include "support/files/temp_dir.h"
#include "support/processes/fake_webdriver_process.h"
#include "support/runs/run_journal.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/free_port.h"

namespace ostrel::test {
namespace {

using gui::automation::Json;

// Checks the session-opening rules that need no browser: how is_version_mismatch_text and
// browser_version_from_error read a driver's error text, which lines each entry point journals and
// what its failure text holds, and how new_chrome_session_with_autoupdate handles a mismatch.
// Driver-side tests talk to a process from start_fake_webdriver, which answers New Session with
// the error in kFakeError and prints what it receives; DriverFixture serves chromedriver builds by
// browser version and records the requests made to it. The string constants are the exact journal
// lines the entry points write, so lines are compared whole. Each test makes its own TempDir,
// under which the driver log is expected at Logs/webdriver_driver.log.
const std::string kBroadcastOpening =
    "Создание сессии браузера — сейчас должен открыться Chrome или Firefox (его запускает драйвер)…";
const std::string kAvitoOpening = "Создание сессии браузера — сейчас откроется Chrome/Firefox…";
const std::string kMismatchLine = "Версии Chrome и ChromeDriver не совпадают — идёт обновление драйвера, подождите…";
// The error the process from start_fake_webdriver answers New Session with; its version
// 156.0.8078.149 is the one the mismatch tests serve a build for.
const std::string kFakeError =
    "session not created: This version of ChromeDriver only supports Chrome version 114\n"
    "Current browser version is 156.0.8078.149 with binary path /usr/bin/chromium";

// Stop and pause flags the entry points take by reference; no test here sets either.
struct Flags {
  std::atomic<bool> stop{false};
  std::atomic<bool> pause{false};
};

TEST(BrowserSessionTest, VersionMismatchMarkers) {
  const struct {
    const char* text;
    bool mismatch;
  } cases[] = {
      {"session not created: This version of ChromeDriver only supports Chrome version 114\n"
       "Current browser version is 156.0.8078.149 with binary path /usr/bin/chromium",
       true},
      {"This version of ChromeDriver only supports Chrome version 114", true},
      {"session not created: Current browser version is 120", true},
      {"session not created: Chrome failed to start: exited normally.", false},
      {"Current browser version is 120", false},
      {"Session not created: Current browser version is 120", false},
      {"WebDriver POST http://127.0.0.1:9515/session: Couldn't connect to server", false},
  };
  // Matching is case-sensitive and needs one of two markers: the ChromeDriver support sentence
  // anywhere, or Current browser version right after session not created:. The browser version
  // alone, a capital S, a start failure or a refused connection are not mismatches.
  for (const auto& c : cases) EXPECT_EQ(gui::automation::is_version_mismatch_text(c.text), c.mismatch) << c.text;
}

TEST(BrowserSessionTest, BrowserVersionFromTheError) {
  const struct {
    const char* text;
    std::optional<std::string> version;
  } cases[] = {
      {"...\nCurrent browser version is 156.0.8078.149 with binary path /usr/bin/chromium", "156.0.8078.149"},
      {"Current browser version is 120.0.6099.109", "120.0.6099.109"},
      {"Current browser version is \n  121.0.1\tnext", "121.0.1"},
      {"Current browser version is    ", std::nullopt},
      {"only supports Chrome version 114", std::nullopt},
      {"Current browser version is A b Current browser version is B", "A"},
      {"Current browser version is Current browser version is B", std::nullopt},
  };
  // The version is the first run of non-space text after the first marker, with spaces, tabs and
  // newlines skipped before it and the next whitespace ending it, so the third case gives 121.0.1;
  // whitespace only, no marker, or a second marker right after the first give no version.
  for (const auto& c : cases) EXPECT_EQ(gui::automation::browser_version_from_error(c.text), c.version) << c.text;
}

TEST(BrowserSessionTest, EntryPointTexts) {
  const auto broadcast = gui::automation::broadcast_session_texts();
  EXPECT_EQ(broadcast.before_open,
            "Создание сессии браузера — сейчас должен открыться Chrome или Firefox (его запускает драйвер)…");
  const auto avito = gui::automation::avito_session_texts();
  EXPECT_FALSE(avito.before_open.has_value());
  // Two placeholders, filled with the details and the driver log path, as the failure texts in
  // NoDriverOnThePort show.
  EXPECT_EQ(avito.chrome_failure, "Сессия Chrome не создана.\nДетали: {}\nЛог драйвера: {}");
}

TEST(BrowserSessionTest, NoDriverOnThePort) {
  TempDir data;
  // A free port with nothing listening, so every New Session fails with a connection error.
  const std::string url = "http://127.0.0.1:" + std::to_string(free_port());
  const std::string log = core::path_to_utf8(data / "Logs" / "webdriver_driver.log");
  // Every failure text starts with the template head and then this prefix of the connection error.
  const std::string refused = "WebDriver POST " + url + "/session: ";
  Flags f;
  // Both browsers go through both entry points with the same flags and data folder.
  for (const bool firefox : {false, true}) {
    SCOPED_TRACE(firefox ? "Firefox" : "Chrome");
    gui::automation::BroadcastParams b;
    b.webdriver_url = url;
    b.use_firefox = firefox;
    RunJournal bj;
    auto broadcast = gui::automation::run_broadcast(bj.sink(), b, f.stop, f.pause, data.path(), "s_");
    ASSERT_FALSE(broadcast.ok());
    const std::string& bt = broadcast.error().display();
    const std::string head = firefox ? "Сессия Firefox не создана.\nДетали: " : "Сессия Chrome не создана.\nДетали: ";
    EXPECT_EQ(bt.rfind(head + refused, 0), 0u) << bt;
    // Only broadcast on Chrome adds the version and URL hints after the log path; on Firefox the
    // text ends with the plain log line.
    const std::string tail =
        firefox ? "\nЛог драйвера: " + log
                : "\nЛог драйвера (ошибки несовместимости версий и пути к Chrome): " + log +
                      "\nПроверьте: chromedriver запущен на URL из настроек; версия chromedriver соответствует "
                      "установленному Chrome.";
    // min keeps substr in range when the error is shorter than the expected tail, so the
    // comparison fails instead of throwing.
    EXPECT_EQ(bt.substr(bt.size() - std::min(bt.size(), tail.size())), tail) << bt;
    // Only the opening line: the created line is not written when the session fails.
    EXPECT_EQ(bj.lines, std::vector<std::string>{kBroadcastOpening});

    gui::automation::AvitoParams a;
    a.webdriver_url = url;
    a.use_firefox = firefox;
    RunJournal aj;
    auto avito = gui::automation::run_avito(aj.sink(), a, f.stop, f.pause, data.path(), "s_");
    ASSERT_FALSE(avito.ok());
    const std::string& at = avito.error().display();
    EXPECT_EQ(at.rfind(head + refused, 0), 0u) << at;
    const std::string avito_tail = "\nЛог драйвера: " + log;
    EXPECT_EQ(at.substr(at.size() - std::min(at.size(), avito_tail.size())), avito_tail) << at;
    // run_avito journals its opening line although avito_session_texts has no before_open.
    EXPECT_EQ(aj.lines, std::vector<std::string>{kAvitoOpening});
  }
}

TEST(BrowserSessionTest, CapabilityFailureEndsTheRunBeforeTheSession) {
  TempDir data;
  Flags f;
  // A single 0xFF byte is not valid UTF-8, so this path cannot be put into the capabilities.
  const auto bad_profile = data.path() / std::filesystem::path(std::string("\xFF"));
  gui::automation::BroadcastParams b;
  // The expected error is the capability one, not a connection error, so building the capabilities
  // fails first.
  b.webdriver_url = "http://127.0.0.1:1";
  b.profile_dir = bad_profile;
  RunJournal bj;
  auto broadcast = gui::automation::run_broadcast(bj.sink(), b, f.stop, f.pause, data.path(), "s_");
  ASSERT_FALSE(broadcast.ok());
  EXPECT_EQ(broadcast.error().display(), "chrome profile arg: the text is not valid UTF-8");
  // Broadcast fails before even its opening line is journaled.
  EXPECT_TRUE(bj.lines.empty());

  gui::automation::AvitoParams a;
  a.webdriver_url = "http://127.0.0.1:1";
  a.use_firefox = true;
  a.proxy = "h:\xFF";
  RunJournal aj;
  auto avito = gui::automation::run_avito(aj.sink(), a, f.stop, f.pause, data.path(), "s_");
  ASSERT_FALSE(avito.ok());
  EXPECT_EQ(avito.error().display(), "ff proxy: the text is not valid UTF-8");
  // Avito journals its opening line before building the capabilities, so the line is present
  // although the run fails the same way.
  EXPECT_EQ(aj.lines, std::vector<std::string>{kAvitoOpening});
}

TEST(BrowserSessionTest, FirefoxCapabilitiesReachTheDriver) {
  TempDir data;
  auto fake = start_fake_webdriver(data / "fake.log");
  Flags f;
  gui::automation::BroadcastParams b;
  b.webdriver_url = fake.url;
  b.use_firefox = true;
  b.profile_dir = data / "BrowserProfile" / "Firefox";
  b.proxy = "http://10.0.0.5:3128";
  RunJournal journal;
  auto r = gui::automation::run_broadcast(journal.sink(), b, f.stop, f.pause, data.path(), "s_");
  ASSERT_FALSE(r.ok());
  // The stand-in answers every session with chromedriver's mismatch error: no replacement for Firefox.
  EXPECT_EQ(r.error().display(), "Сессия Firefox не создана.\nДетали: " + kFakeError +
                                     "\nЛог драйвера: " + core::path_to_utf8(data / "Logs" / "webdriver_driver.log"));
  EXPECT_EQ(journal.lines, std::vector<std::string>{kBroadcastOpening});
  // The Firefox profile folder is made even though the session was refused.
  EXPECT_TRUE(std::filesystem::is_directory(data / "BrowserProfile" / "Firefox"));

  const std::string printed = fake.printed();
  const std::string marker = "fake WebDriver: body ";
  // The process prints each request body on one line after the marker; the first body starting
  // with capabilities is cut out up to its newline.
  const auto at = printed.find(marker + "{\"capabilities\"");
  ASSERT_NE(at, std::string::npos) << printed;
  const auto end = printed.find('\n', at);
  const Json body = Json::parse(printed.substr(at + marker.size(), end - at - marker.size()));
  // The proxy text is split into host and port, used for both the http and ssl prefs with proxy
  // type 1; the profile path follows -profile in the args.
  const Json expected = {
      {"capabilities",
       {{"alwaysMatch",
         {{"browserName", "firefox"},
          {"moz:firefoxOptions",
           {{"args", {"--start-maximized", "-profile", core::path_to_utf8(data / "BrowserProfile" / "Firefox")}},
            {"prefs",
             {{"network.proxy.type", 1},
              {"network.proxy.http", "10.0.0.5"},
              {"network.proxy.http_port", 3128},
              {"network.proxy.ssl", "10.0.0.5"},
              {"network.proxy.ssl_port", 3128}}}}}}}}}};
  // Comparing the dumps compares keys, values and nesting in one string.
  EXPECT_EQ(body.dump(), expected.dump());
  // No /shutdown: a mismatch on Firefox does not stop the driver.
  EXPECT_EQ(printed.find("/shutdown"), std::string::npos);
}

TEST(BrowserSessionTest, MismatchWithARemoteAddressIsNotReplaced) {
  TempDir data;
  auto fake = start_fake_webdriver(data / "fake.log");
  // 127.1 reaches the stand-in, but the address does not read as local.
  const std::string remote = "http://127.1:" + std::to_string(fake.port);
  RunJournal journal;
  gui::automation::JournalSink sink = journal.sink();
  // Called directly with empty capabilities, so only the autoupdate rule for this address is
  // tested.
  auto r = gui::automation::new_chrome_session_with_autoupdate(remote, Json::object(), data.path(), sink);
  ASSERT_FALSE(r.ok());
  // The raw driver error is returned with no template and no journal line, and the driver is not
  // asked to stop.
  EXPECT_EQ(r.error().display(), kFakeError);
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_EQ(fake.printed().find("/shutdown"), std::string::npos);
}

TEST(BrowserSessionTest, FailedReplacementKeepsTheOriginalError) {
  DriverFixture fixture(0);  // the services know no chromedriver build
  auto fake = start_fake_webdriver(fixture.data / "fake.log");
  gui::automation::RunDependencies env;
  env.driver = fixture.env();
  Flags f;
  gui::automation::BroadcastParams b;
  b.webdriver_url = fake.url;
  RunJournal journal;
  auto r = gui::automation::run_broadcast(journal.sink(), b, f.stop, f.pause, fixture.data.path(), "s_", env);
  ASSERT_FALSE(r.ok());
  const std::string& text = r.error().display();
  // The replacement failure leads the details; the original driver error follows under its own
  // label, before the log line.
  const std::string head = "Сессия Chrome не создана.\nДетали: Автообновление ChromeDriver не удалось: ";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find("\nИсходная ошибка: " + kFakeError + "\nЛог драйвера"), std::string::npos) << text;
  ASSERT_GE(journal.lines.size(), 3u);
  EXPECT_EQ(journal.lines[0], kBroadcastOpening);
  EXPECT_EQ(journal.lines[1], kMismatchLine);
  EXPECT_EQ(journal.lines[2], "[обновление драйвера] Останавливаю старый ChromeDriver…");
  // Every line from the stop onward carries the replacement prefix; how many such lines follow is
  // not checked.
  for (size_t i = 2; i < journal.lines.size(); ++i)
    EXPECT_EQ(journal.lines[i].rfind("[обновление драйвера] ", 0), 0u) << journal.lines[i];
}

TEST(BrowserSessionTest, SecondAttemptFailureIsReportedWithItsOwnText) {
  DriverFixture fixture(4);
  auto fake = start_fake_webdriver(fixture.data / "fake.log");
  // The replacement is the stand-in again; its sessions name another browser version.
  fixture.serve_chromedriver_build("156.0.8078.149", fake_driver_bytes());
  setenv("OSTREL_FAKE_DRIVER_BROWSER", "157.0.1.2", 1);
  setenv("OSTREL_FAKE_DRIVER_MODE", "", 1);
  gui::automation::RunDependencies env;
  env.driver = fixture.env();
  RunJournal journal;
  gui::automation::JournalSink sink = journal.sink();
  auto r =
      gui::automation::new_chrome_session_with_autoupdate(fake.url, Json::object(), fixture.data.path(), sink, env);
  // Ended, and the version variable cleared, before any ASSERT so a failing test leaves no
  // replacement running and no changed version for later tests.
  const size_t ended = gui::driver_manager::end_chromedriver_listening_on(fake.port);
  unsetenv("OSTREL_FAKE_DRIVER_BROWSER");
  ASSERT_FALSE(r.ok());
  // The second attempt's error is returned alone, not wrapped in the replacement texts.
  EXPECT_EQ(r.error().display(),
            "session not created: This version of ChromeDriver only supports Chrome version 114\n"
            "Current browser version is 157.0.1.2 with binary path /usr/bin/chromium");
  EXPECT_EQ(ended, 1u);
  ASSERT_GE(journal.lines.size(), 3u);
  // No opening line, as the function is called directly: the mismatch notice comes first and the
  // retry notice last.
  EXPECT_EQ(journal.lines.front(), kMismatchLine);
  EXPECT_EQ(journal.lines[journal.lines.size() - 2],
            "[обновление драйвера] WebDriver слушает порт " + std::to_string(fake.port) + " (как в URL).");
  EXPECT_EQ(journal.lines.back(), "Драйвер обновлён — повторная попытка запуска браузера…");
  // The version the first error named was asked for; there is no third attempt.
  const auto build = DriverFixture::build_path("156.0.8078.149");
  EXPECT_EQ(fixture.request_lines(), (std::vector<std::string>{"HEAD " + build, "GET " + build}));
  // The replacement's log shows one POST /session; searching from at + 1 counts each occurrence
  // once.
  const std::string log = read_all(fixture.data / "Logs" / "webdriver_driver.log");
  size_t sessions = 0;
  for (size_t at = log.find("POST /session"); at != std::string::npos; at = log.find("POST /session", at + 1))
    ++sessions;
  EXPECT_EQ(sessions, 1u) << "one attempt on the replacement";
}

// A replacement that ends by an unhandled failure of its thread.
class FailingPacing final : public core::Pacer {
 public:
  // Every wait throws, so the replacement step fails inside its own thread; now and local_now use
  // the real clock.
  void sleep_for(std::chrono::milliseconds) override { throw std::runtime_error("сбой ожидания"); }
  core::SystemTime now() override { return std::chrono::system_clock::now(); }
  core::LocalTime local_now() override { return core::to_local_time(now()); }
};

TEST(BrowserSessionTest, ReplacementThreadFailureDropsItsLines) {
  DriverFixture fixture(0);
  // The process runs in its ignore-shutdown mode, and the pacer throws at its first wait.
  auto fake = start_fake_webdriver(fixture.data / "fake.log", "ignore-shutdown");
  FailingPacing failing;
  gui::automation::RunDependencies env;
  env.driver = fixture.env();
  env.driver.pacing = &failing;
  RunJournal journal;
  gui::automation::JournalSink sink = journal.sink();
  auto r =
      gui::automation::new_chrome_session_with_autoupdate(fake.url, Json::object(), fixture.data.path(), sink, env);
  ASSERT_FALSE(r.ok());
  // The thread's exception becomes an error naming the update thread, with the exception's message
  // after the colon.
  EXPECT_EQ(r.error().display(), "поток обновления драйвера: сбой ожидания");
  // Only the mismatch notice, written before the thread ran, reaches the journal.
  EXPECT_EQ(journal.lines, std::vector<std::string>{kMismatchLine}) << "the collected lines are not shown";
}

}  // namespace
}  // namespace ostrel::test
