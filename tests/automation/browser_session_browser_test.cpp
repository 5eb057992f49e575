// Browser sessions and run entry points against Debian's chromedriver and Chromium.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "automation/browser_session.h"
#include "automation/run_entry.h"
#include "core/fs_path.h"
#include "driver_manager/binaries.h"
#include "driver_manager/process.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/processes/fake_webdriver_process.h"
#include "support/runs/run_journal.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/http_fetch.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using gui::automation::Json;

size_t driver_session_count() {
  const HttpReply r = http_fetch("GET", BrowserHarness::get().driver_url() + "/sessions");
  return Json::parse(r.body)["value"].size();
}

// Folders the product creates must be writable by the browser user.
class OpenUmask {
 public:
  // umask returns the previous mask, kept so the destructor can restore it; while an OpenUmask
  // lives, new folders get the full mode they are created with, and since the mask is process-wide
  // this holds for every thread meanwhile.
  OpenUmask() : old_(umask(0)) {}
  ~OpenUmask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(BrowserSessionBrowserTest, ChromeUsesTheProfileFolderItCreates) {
  auto& h = BrowserHarness::get();
  const fs::path profile = h.make_shared_dir("profile") / "BrowserProfile" / "Chrome";
  TempDir data;
  RunJournal journal;
  gui::automation::JournalSink sink = journal.sink();
  // The lambda bounds the OpenUmask to the build_webdriver call, so the mask is restored before
  // any later step of the test creates files.
  core::Result<gui::automation::SessionPtr> session = [&] {
    OpenUmask open;
    return gui::automation::build_webdriver(h.driver_url(), false, profile, std::nullopt, data.path(), sink,
                                            gui::automation::broadcast_session_texts());
  }();
  ASSERT_TRUE(session.ok()) << session.error().full();
  // The profile path given to build_webdriver comes back in the Chrome capabilities as
  // userDataDir, in its UTF-8 form.
  EXPECT_EQ((*session)->capabilities()["chrome"]["userDataDir"], core::path_to_utf8(profile));
  // build_webdriver itself journals only the before_open text of the texts it is given; the
  // session-created line seen in the run tests is not written here.
  EXPECT_EQ(journal.lines, std::vector<std::string>{*gui::automation::broadcast_session_texts().before_open});
  // Chrome's own page shows the command line it was started with.
  ASSERT_TRUE((*session)->navigate("chrome://version").ok());
  auto line = (*session)->find_element(gui::automation::Locator::css("#command_line"));
  ASSERT_TRUE(line.ok()) << line.error().full();
  // value_or gives an empty string when reading the text fails, so the two find checks below fail
  // and print that empty text.
  const std::string command_line = (*session)->element_text(*line).value_or("");
  EXPECT_NE(command_line.find(" --start-maximized"), std::string::npos) << command_line;
  // The leading space keeps a flag that merely ends with the same text from matching.
  EXPECT_NE(command_line.find(" --user-data-dir=" + core::path_to_utf8(profile)), std::string::npos) << command_line;
  ASSERT_TRUE((*session)->quit().ok());
  // Checked after quit; the file shows the browser kept its profile in the given folder.
  EXPECT_TRUE(fs::exists(profile / "Local State")) << "Chrome wrote its profile there";
}

TEST(BrowserSessionBrowserTest, ChromeGoesThroughTheProxy) {
  auto& h = BrowserHarness::get();
  auto& pages = PageServer::shared();
  // The server is shared between tests, so its recorded proxied requests are cleared first.
  pages.clear();
  TempDir data;
  RunJournal journal;
  gui::automation::JournalSink sink = journal.sink();
  // Without a scheme the proxy text gets "http://".
  const std::string proxy = "127.0.0.1:" + std::to_string(pages.port());
  auto session = gui::automation::build_webdriver(h.driver_url(), false, std::nullopt, proxy, data.path(), sink,
                                                  gui::automation::avito_session_texts());
  ASSERT_TRUE(session.ok()) << session.error().full();
  ASSERT_TRUE((*session)->navigate("http://made-up-host.test/через/прокси").ok());
  // Chrome sends requests of its own through the proxy as well.
  std::vector<std::string> targets;
  // Only requests for the made-up host count; other requests in the list are skipped, and the
  // first match must be the navigated URL.
  for (const auto& r : pages.proxied())
    if (r["host"] == "made-up-host.test") targets.push_back(r["target"]);
  ASSERT_FALSE(targets.empty());
  // The Cyrillic path segments reach the proxy percent-encoded as UTF-8 bytes, inside a target
  // that carries the whole URL.
  EXPECT_EQ(targets[0], "http://made-up-host.test/%D1%87%D0%B5%D1%80%D0%B5%D0%B7/%D0%BF%D1%80%D0%BE%D0%BA%D1%81%D0%B8");
  EXPECT_TRUE(journal.lines.empty()) << "the Avito texts have no line before the session";
  ASSERT_TRUE((*session)->quit().ok());
}

// Loops that record their calls and answer as told.
class ScriptedLoops final : public gui::automation::RunLoops {
 public:
  gui::automation::BroadcastResult broadcast(const gui::automation::BroadcastParams& params,
                                             gui::automation::WebDriverSession& session,
                                             const gui::automation::RunContext& run) override {
    // Each field is set on every call and overwritten by the next, so a test reads what the last
    // loop run saw.
    seen_session = session.id();
    seen_stamp = run.run_stamp;
    seen_folders = folders_made(run.files);
    seen_items = params.items.size();
    // Counted while the entry point's session is open, for comparison with the count taken before
    // the run.
    sessions_during_loop = driver_session_count();
    run.journal("цикл рассылки");
    return broadcast_result;
  }
  gui::automation::AvitoResult avito(const gui::automation::AvitoParams& params,
                                     gui::automation::WebDriverSession& session,
                                     const gui::automation::RunContext& run) override {
    seen_session = session.id();
    seen_stamp = run.run_stamp;
    seen_folders = folders_made(run.files);
    seen_items = params.contacted.size();
    sessions_during_loop = driver_session_count();
    run.journal("цикл Авито");
    return avito_result;
  }

  // By default the broadcast loop fails with this error and the avito loop succeeds with an empty
  // result; tests replace either before the run.
  gui::automation::BroadcastResult broadcast_result = core::make_error("ошибка цикла");
  gui::automation::AvitoResult avito_result = gui::automation::AvitoRunResult{};
  std::string seen_session, seen_stamp;
  size_t seen_items = 0, sessions_during_loop = 0;
  bool seen_folders = false;  // the folders of the run's files were there when the loop began

 private:
  // Empty paths are skipped, so unset files do not fail the check; any set file whose parent is
  // not a directory makes it false.
  static bool folders_made(const core::RunFiles& files) {
    for (const auto* file : {&files.success_lines, &files.reject_lines, &files.counter, &files.ledger})
      if (!file->empty() && !fs::is_directory(file->parent_path())) return false;
    return true;
  }
};

TEST(BrowserSessionBrowserTest, BroadcastQuitsTheSessionAfterTheLoopFails) {
  auto& h = BrowserHarness::get();
  TempDir data;
  RunJournal journal;
  ScriptedLoops loops;
  gui::automation::RunDependencies env;
  env.loops = &loops;
  gui::automation::BroadcastParams params;
  params.webdriver_url = h.driver_url();
  // Two items, so seen_items shows the whole list reached the loop.
  params.items = {{"+79001234567", "Привет", std::nullopt, 0, 0}, {"@shop", "Привет", std::nullopt, 0, 0}};
  std::atomic<bool> stop{false}, pause{false};
  // Taken before the run so the checks below measure only the session this run opens.
  const size_t before = driver_session_count();

  auto result =
      gui::automation::run_broadcast(journal.sink(), params, stop, pause, data.path(), "13_12_2026_22_30_", env);
  ASSERT_FALSE(result.ok());
  // The loop's error comes back unchanged, with no text added by the entry point.
  EXPECT_EQ(result.error().display(), "ошибка цикла");
  EXPECT_FALSE(loops.seen_session.empty());
  EXPECT_EQ(loops.seen_stamp, "13_12_2026_22_30_");
  EXPECT_TRUE(loops.seen_folders) << "the entry point makes the folders of the files it hands the loop";
  // The Reports and Reject folders are made under the data folder passed to run_broadcast.
  EXPECT_TRUE(fs::is_directory(data / "Reports"));
  EXPECT_TRUE(fs::is_directory(data / "Reject"));
  EXPECT_EQ(loops.seen_items, 2u);
  // One extra session exists during the loop, and the count is back to its earlier value once
  // run_broadcast returns.
  EXPECT_EQ(loops.sessions_during_loop, before + 1);
  EXPECT_EQ(driver_session_count(), before) << "the session is quit before the error is returned";
  // Nothing follows the loop's own line: the failure is returned, not journaled.
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{
                "Создание сессии браузера — сейчас должен открыться Chrome или Firefox (его запускает драйвер)…",
                "Сессия WebDriver создана, браузер под контролем.",
                "цикл рассылки",
            }));
}

TEST(BrowserSessionBrowserTest, AvitoReturnsTheLoopsRecordsAfterTheQuit) {
  auto& h = BrowserHarness::get();
  TempDir data;
  RunJournal journal;
  ScriptedLoops loops;
  // One record, one new key and an empty optional; the checks below show records and new_keys come
  // back from run_avito unchanged after its quit.
  loops.avito_result = gui::automation::AvitoRunResult{
      {core::AvitoRecord{"https://avito.test/1", "/user/a/", "Отправлено", "09:05:07", true}},
      {"/user/a/"},
      std::nullopt};
  gui::automation::RunDependencies env;
  env.loops = &loops;
  gui::automation::AvitoParams params;
  params.webdriver_url = h.driver_url();
  // Three names, so seen_items being 3 shows the contacted list reached the loop.
  params.contacted = {"a", "b", "c"};
  std::atomic<bool> stop{false}, pause{false};
  const size_t before = driver_session_count();

  auto result = gui::automation::run_avito(journal.sink(), params, stop, pause, data.path(), "stamp_", env);
  ASSERT_TRUE(result.ok()) << result.error().full();
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].comment, "Отправлено");
  EXPECT_EQ(result.new_keys, std::vector<std::string>{"/user/a/"});
  EXPECT_EQ(loops.seen_items, 3u);
  EXPECT_TRUE(loops.seen_folders) << "the entry point makes the folders of the files it hands the loop";
  EXPECT_TRUE(fs::is_directory(data / "Reject"));
  EXPECT_TRUE(fs::is_directory(data / "Avito"));
  // Checked after return: the session is gone although the loop succeeded.
  EXPECT_EQ(driver_session_count(), before);
  // The avito entry point writes its own, shorter opening and created lines.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{
                               "Создание сессии браузера — сейчас откроется Chrome/Firefox…",
                               "Сессия WebDriver создана.",
                               "цикл Авито",
                           }));
}

// chromedriver answers the first New Session with the version mismatch: the driver is
// replaced by the one the download services hand out, and the second attempt opens Chrome.
TEST(BrowserSessionBrowserTest, MismatchReplacesTheDriverAndTheSecondAttemptOpensChrome) {
  auto& h = BrowserHarness::get();
  DriverFixture fixture(2);  // the driver start may wait up to 5 s
  // The empty mode argument gives the process its default answers, in which New Session on
  // fake.url fails with chromedriver's version-mismatch error.
  auto fake = start_fake_webdriver(fixture.data / "fake.log", "");
  // The build is served under the browser version the mismatch error names, so the replacement
  // step finds it; its bytes launch the harness's chromedriver.
  fixture.serve_chromedriver_build("156.0.8078.149", h.chromedriver_launcher(gui::driver_manager::kMinDriverSize));
  ScriptedLoops loops;
  loops.broadcast_result = std::vector<core::DeliveryRecord>{};
  gui::automation::RunDependencies env;
  env.loops = &loops;
  env.driver = fixture.env();
  gui::automation::BroadcastParams params;
  params.webdriver_url = fake.url;
  RunJournal journal;
  std::atomic<bool> stop{false}, pause{false};

  auto result = gui::automation::run_broadcast(journal.sink(), params, stop, pause, fixture.data.path(), "s_", env);
  // Called before any ASSERT so the replacement listening on the fake's port is ended even when
  // the test fails; a count of one shows it was still running.
  const size_t ended = gui::driver_manager::end_chromedriver_listening_on(fake.port);
  // On failure the replacement driver's log is printed with the error.
  ASSERT_TRUE(result.ok()) << result.error().full() << "\n" << read_all(fixture.data / "Logs" / "webdriver_driver.log");
  EXPECT_FALSE(loops.seen_session.empty());
  EXPECT_EQ(ended, 1u) << "the replacement driver keeps running after the run";

  const std::string port = std::to_string(fake.port);
  const std::string data = core::path_to_utf8(fixture.data.path());
  // Opening line, mismatch notice, the prefixed lines of the replacement step, the retry notice,
  // then the session and the loop, in that order.
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{
                "Создание сессии браузера — сейчас должен открыться Chrome или Firefox (его запускает драйвер)…",
                "Версии Chrome и ChromeDriver не совпадают — идёт обновление драйвера, подождите…",
                "[обновление драйвера] Останавливаю старый ChromeDriver…",
                "[обновление драйвера] Скачивание / проверка WebDriver…",
                "[обновление драйвера] Запуск: " + data + "/drivers/chromedriver",
                "[обновление драйвера] Лог stdout/stderr драйвера: " + data + "/Logs/webdriver_driver.log",
                "[обновление драйвера] WebDriver слушает порт " + port + " (как в URL).",
                "Драйвер обновлён — повторная попытка запуска браузера…",
                "Сессия WebDriver создана, браузер под контролем.",
                "цикл рассылки",
            }));
  // The old driver on the port received GET /shutdown, which the journal places before the
  // download and start.
  EXPECT_NE(fake.printed().find("GET /shutdown"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::test
