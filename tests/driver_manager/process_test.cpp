#include "driver_manager/process.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#endif

#include "driver_manager/binaries.h"
#include "os/port_listeners.h"
#include "support/files/archive_builder.h"
#include "support/processes/env_var.h"
#include "support/processes/wait_until.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/fixture_server.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::driver_manager {
namespace {

using namespace std::chrono_literals;
using test::DriverFixture;
using Lines = std::vector<std::string>;

const std::string kChrome = "156.0.8078.149";
const std::string kOldDriver = "114.0.5735.90";
const std::string kChromedriver = test::chromedriver_file();
// The exit code of a process ended from outside: SIGKILL's, or TerminateProcess's 1.
#ifdef _WIN32
constexpr int kKilledExit = 1;
#else
constexpr int kKilledExit = 128 + 9;
#endif

struct Sink {
  Lines lines;
  DriverLogSink fn() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

// Text matched literally inside a regular expression (Windows paths hold backslashes).
std::string regex_literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::string local_url(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

// POST /session with an empty capabilities object: status and body.
std::pair<long, std::string> post_session(uint16_t port) {
  std::string body;
  CURL* c = curl_easy_init();
  const std::string url = local_url(port) + "/session";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, R"({"capabilities":{}})");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(
      c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
      });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  long status = 0;
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  return {status, body};
}

// Processes whose executable is this file.
size_t running_from(const std::filesystem::path& exe) {
  size_t n = 0;
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(exe, ec);
#ifdef _WIN32
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t image[32768];
    DWORD size = 32768;
    if (QueryFullProcessImageNameW(process, 0, image, &size)) {
      std::error_code image_ec;
      n += std::filesystem::equivalent(std::filesystem::path(std::wstring(image, size)), wanted, image_ec);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
#else
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::error_code link_ec;
    const auto target = std::filesystem::read_symlink(e.path() / "exe", link_ec);
    if (!link_ec && target == wanted) ++n;
  }
#endif
  return n;
}

// How the stand-in driver started next behaves (it reads this from its environment).
void fake_mode(const char* mode) { test::set_env_var("OSTREL_FAKE_DRIVER_MODE", mode); }

void stop(std::optional<os::ChildProcess>& p) {
  if (!p) return;
  (void)p->kill();
  (void)p->wait();
}

TEST(DriverProcess, RealChromedriverIsProvisionedStartedAndReused) {
  DriverFixture f;
  f.chrome.version = kChrome;
  f.serve_chromedriver_build(kChrome, test::real_chromedriver_bytes());
  const uint16_t port = test::free_port();
  const std::string url = local_url(port) + "/";
  Sink sink;

  auto started = ensure_and_spawn(f.data.path(), url, false, std::nullopt, sink.fn(), f.env());
  ASSERT_TRUE(started.ok()) << started.error().full();
  ASSERT_TRUE(started->has_value());
  auto driver = std::move(*started);
  const auto exe = f.drivers() / kChromedriver;
  const auto log_path = webdriver_driver_log_path(f.data.path());
  EXPECT_EQ(log_path, f.data / "Logs/webdriver_driver.log");
  EXPECT_EQ(sink.lines, (Lines{"Скачивание / проверка WebDriver…", "Запуск: " + exe.string(),
                               "Лог stdout/stderr драйвера: " + log_path.string(),
                               "WebDriver слушает порт " + std::to_string(port) + " (как в URL)."}));
  EXPECT_TRUE(port_open(port));

  auto status = check_webdriver_http_status(url);
  ASSERT_TRUE(status.ok()) << status.error().display();
  EXPECT_NE(status->find("\"ready\""), std::string::npos) << *status;

  const std::string p = std::to_string(port);
  const std::regex header("\n----- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d запуск " + regex_literal(exe.string()) +
                          " \\(подключение к порту " + p + ", --port=" + p + "\\) -----\n");
  std::string log;
  test::wait_until([&] {
    log = test::read_all(log_path);
    return log.find("ChromeDriver") != std::string::npos;
  });
  EXPECT_TRUE(std::regex_search(log, header)) << log;
  EXPECT_NE(log.find("Starting ChromeDriver " + kChrome), std::string::npos) << log;

  // A driver on the port is taken as it is: nothing downloaded, nothing started.
  f.server.clear_requests();
  Sink busy;
  auto second = ensure_and_spawn(f.data.path(), url, false, std::nullopt, busy.fn(), f.env());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->has_value());
  EXPECT_EQ(busy.lines, (Lines{"Порт " + p + " уже занят — считаем, что драйвер уже запущен."}));
  EXPECT_TRUE(f.request_lines().empty());

  // Started again after it ended: the executable on disk is reused. (Under wine the port of an
  // ended process closes a moment after it.)
  stop(driver);
  ASSERT_TRUE(test::wait_until([&] { return !port_open(port); }))
      << "port " << port << " still open after the driver ended";
  auto third = ensure_and_spawn(f.data.path(), url, false, std::nullopt, Sink().fn(), f.env());
  ASSERT_TRUE(third.ok()) << third.error().full();
  ASSERT_TRUE(third->has_value());
  EXPECT_EQ(f.request_lines(), (Lines{"HEAD " + DriverFixture::build_path(kChrome)}));
  EXPECT_TRUE(check_webdriver_http_status(url).ok());
  stop(*third);
}

TEST(DriverProcess, NothingIsStartedForRemoteOrTakenPorts) {
  DriverFixture f;
  f.chrome.version = kChrome;
  f.serve_chromedriver_build(kChrome, test::fake_driver_bytes());

  Sink remote;
  auto r = ensure_and_spawn(f.data.path(), "http://192.168.1.20:4444", false, std::nullopt, remote.fn(), f.env());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(remote.lines, (Lines{"WebDriver не localhost — авто-загрузка отключена."}));

  test::TcpListener other;  // not a driver at all
  Sink taken;
  auto t = ensure_and_spawn(f.data.path(), local_url(other.port()), true, std::nullopt, taken.fn(), f.env());
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(t->has_value());
  EXPECT_EQ(taken.lines,
            (Lines{"Порт " + std::to_string(other.port()) + " уже занят — считаем, что драйвер уже запущен."}));
  EXPECT_TRUE(f.request_lines().empty());
  EXPECT_FALSE(std::filesystem::exists(f.drivers() / kChromedriver));
}

TEST(DriverProcess, DriverThatNeverListensIsEnded) {
  DriverFixture f(5);  // time enough for the driver to write its first lines
  f.chrome.version = kChrome;
  f.serve_chromedriver_build(kChrome, test::fake_driver_bytes());
  fake_mode("never-listen");
  const uint16_t port = test::free_port();

  auto r = ensure_and_spawn(f.data.path(), local_url(port), false, std::nullopt, Sink().fn(), f.env());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(),
            "драйвер не поднялся на порту " + std::to_string(port) + " за 10 с — см. Logs/webdriver_driver.log");
  const auto asked = f.pacing.sleeps();
  EXPECT_EQ(asked.size(), 40u);
  for (const auto& d : asked) EXPECT_EQ(d, 250ms);
  EXPECT_EQ(running_from(f.drivers() / kChromedriver), 0u);
  const std::string log = test::read_all(webdriver_driver_log_path(f.data.path()));
  EXPECT_NE(log.find("Starting fake WebDriver on port " + std::to_string(port) +
                     " (args: --port=" + std::to_string(port) + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("fake WebDriver: stand-in for tests"), std::string::npos) << log;
}

TEST(DriverProcess, FirefoxGetsTwoPortArguments) {
  DriverFixture f;
  f.serve_geckodriver_release("v0.36.0", test::fake_driver_bytes());
  fake_mode("");
  const uint16_t port = test::free_port();
  Sink sink;
  auto r = ensure_and_spawn(f.data.path(), local_url(port), true, std::nullopt, sink.fn(), f.env());
  ASSERT_TRUE(r.ok()) << r.error().full();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ(sink.lines.back(), "WebDriver слушает порт " + std::to_string(port) + " (как в URL).");
  const std::string log = test::read_all(webdriver_driver_log_path(f.data.path()));
  EXPECT_NE(log.find("(args: --port " + std::to_string(port) + ")"), std::string::npos) << log;
  EXPECT_NE(log.find("--port=" + std::to_string(port) + ") -----"), std::string::npos) << log;
  stop(*r);
}

TEST(DriverProcess, ConcurrentCallsStartOneDriver) {
  DriverFixture f;
  f.chrome.version = kChrome;
  f.serve_chromedriver_build(kChrome, test::fake_driver_bytes());
  fake_mode("");
  const uint16_t port = test::free_port();
  core::Result<std::optional<os::ChildProcess>> results[2] = {core::make_error("not run"), core::make_error("not run")};
  Sink sinks[2];
  const auto env = f.env();
  std::thread a(
      [&] { results[0] = ensure_and_spawn(f.data.path(), local_url(port), false, std::nullopt, sinks[0].fn(), env); });
  std::thread b(
      [&] { results[1] = ensure_and_spawn(f.data.path(), local_url(port), false, std::nullopt, sinks[1].fn(), env); });
  a.join();
  b.join();
  ASSERT_TRUE(results[0].ok()) << results[0].error().full();
  ASSERT_TRUE(results[1].ok()) << results[1].error().full();
  EXPECT_NE(results[0]->has_value(), results[1]->has_value());
  size_t downloads = 0;
  for (const auto& l : f.request_lines()) downloads += l.rfind("GET ", 0) == 0;
  EXPECT_EQ(downloads, 1u);
  for (auto& r : results) stop(*r);
}

TEST(DriverProcess, StatusCheckTexts) {
  test::FixtureServer server(test::FixtureServer::Scheme::kHttp);
  std::string cyrillic;
  for (int i = 0; i < 1000; ++i) cyrillic += "ж";
  server.route_text("/ok/status", cyrillic);
  server.route_text("/short/status", R"({"value":{"ready":true}})");
  server.route_text("/status", "broken", 500);
  test::FixtureRoute huge;
  huge.body_file = server.dir().write("huge", std::string(size_t{1} << 20, 'h'));
  huge.chunked = true;
  server.route("/huge/status", huge);
  const std::string base = server.origin();

  auto ok = check_webdriver_http_status(base + "/ok");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, cyrillic.substr(0, 800));  // 400 characters of two bytes each

  auto trimmed = check_webdriver_http_status("  " + base + "/short///  ");
  ASSERT_TRUE(trimmed.ok()) << trimmed.error().display();
  EXPECT_EQ(*trimmed, R"({"value":{"ready":true}})");
  EXPECT_EQ(server.requests().back().headers.at("user-agent"), kDriverUserAgent);

  // Far past any driver's answer: not taken, read as an empty one.
  auto huge_answer = check_webdriver_http_status(base + "/huge");
  ASSERT_TRUE(huge_answer.ok()) << huge_answer.error().display();
  EXPECT_EQ(*huge_answer, "");

  auto missing = check_webdriver_http_status(base + "/none");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "HTTP 404 Not Found от " + base + "/none/status, ответ: not found");

  const std::string with_password = "http://user:secret@127.0.0.1:" + std::to_string(server.port());
  auto masked = check_webdriver_http_status(with_password);
  ASSERT_FALSE(masked.ok());
  EXPECT_EQ(masked.error().display(), "HTTP 500 Internal Server Error от http://user:***@127.0.0.1:" +
                                          std::to_string(server.port()) + "/status, ответ: broken");
  EXPECT_EQ(masked.error().display().find("secret"), std::string::npos);

  auto nobody = check_webdriver_http_status(local_url(test::free_port()));
  ASSERT_FALSE(nobody.ok());
  const std::string tail = " — часто значит: на порту ничего не слушает или это не chromedriver/geckodriver";
  const std::string& text = nobody.error().display();
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(DriverProcess, PortProbe) {
  test::TcpListener listener;
  EXPECT_TRUE(port_open(listener.port()));
  EXPECT_FALSE(port_open(test::free_port()));
}

// The chromedriver on the port answers a new session with the version-mismatch error; the
// replacement stops it (by /shutdown, or by ending it when it ignores that) and starts the
// build for the browser's version.
TEST(DriverProcess, MismatchedChromedriverIsReplaced) {
  struct Case {
    const char* mode;
    int old_exit;  // the old driver's exit code: its own 0, or ended from outside
  };
  for (const Case c : {Case{"", 0}, Case{"ignore-shutdown", kKilledExit}}) {
    SCOPED_TRACE(std::string("fake mode: ") + c.mode);
    DriverFixture f(4);
    f.serve_chromedriver_build(kOldDriver, test::fake_driver_bytes());
    fake_mode(c.mode);
    const uint16_t port = test::free_port();
    const std::string url = local_url(port);

    auto first = ensure_and_spawn(f.data.path(), url, false, kOldDriver, Sink().fn(), f.env());
    ASSERT_TRUE(first.ok()) << first.error().full();
    ASSERT_TRUE(first->has_value());
    auto old_driver = std::move(*first);
    const auto [status, answer] = post_session(port);
    EXPECT_EQ(status, 500);
    EXPECT_NE(answer.find("This version of ChromeDriver only supports Chrome version 114"), std::string::npos);
    EXPECT_EQ(test::read_all(f.drivers() / kChromedriverMarker), kOldDriver);

    f.serve_chromedriver_build(kChrome, test::real_chromedriver_bytes());
    f.server.clear_requests();
    Sink sink;
    auto replaced = restart_chromedriver_with_update(f.data.path(), url, kChrome, sink.fn(), f.env());
    ASSERT_TRUE(replaced.ok()) << replaced.error().full();
    ASSERT_TRUE(replaced->has_value());
    EXPECT_EQ(*old_driver->wait(), c.old_exit);
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.front(), "Останавливаю старый ChromeDriver…");
    EXPECT_EQ(sink.lines.back(), "WebDriver слушает порт " + std::to_string(port) + " (как в URL).");
    const auto build = DriverFixture::build_path(kChrome);
    EXPECT_EQ(f.request_lines(), (Lines{"HEAD " + build, "GET " + build}));
    EXPECT_EQ(test::read_all(f.drivers() / kChromedriverMarker), kChrome);
    auto now = check_webdriver_http_status(url);
    ASSERT_TRUE(now.ok()) << now.error().display();
    EXPECT_NE(now->find("ChromeDriver"), std::string::npos) << *now;
    EXPECT_NE(test::read_all(webdriver_driver_log_path(f.data.path())).find("fake WebDriver: GET /shutdown"),
              std::string::npos);
    stop(*replaced);
  }
}

TEST(DriverProcess, ListenerThatIsNotChromedriverSurvivesTheReplacement) {
  DriverFixture f(10);
  const auto other_exe = f.data.write(std::string("other/web-server") + (test::driver_platform().windows ? ".exe" : ""),
                                      test::fake_driver_bytes());
  std::filesystem::permissions(other_exe, std::filesystem::perms::owner_all);
  f.data.write("drivers/" + kChromedriver, test::fake_driver_bytes());
  f.data.write(std::string("drivers/") + kChromedriverMarker, kChrome);
  fake_mode("ignore-shutdown");
  const uint16_t port = test::free_port();
  auto out = os::OutputFile::open_append(f.data / "other.log");
  auto err = out->duplicate();
  auto other = os::ChildProcess::spawn(other_exe, {"--port=" + std::to_string(port)}, *out, *err);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(test::wait_until([&] { return port_open(port); }));
  EXPECT_EQ(os::processes_listening_on(port), (std::vector<uint64_t>{other->id()}));
  EXPECT_EQ(end_chromedriver_listening_on(port), 0u);

  Sink sink;
  auto r = restart_chromedriver_with_update(f.data.path(), local_url(port), kChrome, sink.fn(), f.env());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "не удалось остановить работающий ChromeDriver на порту " + std::to_string(port));
  EXPECT_EQ(sink.lines, (Lines{"Останавливаю старый ChromeDriver…"}));
  EXPECT_EQ(f.pacing.sleeps().size(), 40u);  // both waits ran in full
  EXPECT_FALSE(other->try_wait().has_value());
  EXPECT_TRUE(port_open(port));
  EXPECT_EQ(test::read_all(f.drivers() / kChromedriverMarker), kChrome);  // not deleted
  EXPECT_TRUE(f.request_lines().empty());
  (void)other->kill();
  (void)other->wait();
}

TEST(DriverProcess, RestartWithFreePortDownloadsAgainAndStarts) {
  DriverFixture f;
  f.chrome.version = kChrome;
  f.serve_chromedriver_build(kChrome, test::fake_driver_bytes());
  // A whole executable and a matching marker would be reused, but the restart drops the marker.
  f.data.write("drivers/" + kChromedriver, test::fake_driver_bytes());
  f.data.write(std::string("drivers/") + kChromedriverMarker, kChrome);
  fake_mode("");
  const uint16_t port = test::free_port();
  Sink sink;
  auto r = restart_chromedriver_with_update(f.data.path(), local_url(port), std::nullopt, sink.fn(), f.env());
  ASSERT_TRUE(r.ok()) << r.error().full();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ(sink.lines.front(), "Скачивание / проверка WebDriver…");
  const auto build = DriverFixture::build_path(kChrome);
  EXPECT_EQ(f.request_lines(), (Lines{"HEAD " + build, "GET " + build}));
  EXPECT_TRUE(check_webdriver_http_status(local_url(port)).ok());
  stop(*r);

  auto remote =
      restart_chromedriver_with_update(f.data.path(), "http://192.168.1.20:9515", std::nullopt, sink.fn(), f.env());
  ASSERT_FALSE(remote.ok());
  EXPECT_EQ(remote.error().display(), "WebDriver не локальный — авто-обновление драйвера недоступно");
}

}  // namespace
}  // namespace ostrel::gui::driver_manager
