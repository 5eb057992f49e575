/*
 * Exercises three background services against local fixture servers: the update check (comparing
 * versions, reading the version document, one real GET), the selectors download (which replaces
 * the stored selectors file only for a valid answer), and the driver bootstrap (starting a local
 * driver or standing aside). Each network test points a service at a FixtureServer and sets an
 * answer per path with route or route_text. It then runs the call with short options from quick
 * and checks both the returned value and the server's request log. Selectors tests seed an old
 * file first, so every failing case can show that the file was left byte for byte.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/selectors.h"
#include "background/driver_bootstrap.h"
#include "background/selectors_download.h"
#include "background/update_check.h"
#include "core/file_io.h"
#include "core/utf8.h"
#include "core/version.h"
#include "support/files/temp_dir.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/fixture_server.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::background {
namespace {

using namespace std::chrono_literals;
using test::FixtureRoute;
using test::FixtureServer;
using test::read_all;
using test::TempDir;

// Unlike any document the tests serve, so comparing the stored file with this text after a call
// shows whether anything was written.
const std::string kOldSelectors = "{\"old\": \"file\", \"kept\": \"byte for byte\"}\n";

// The built-in document with one entry changed, so a replacement is visible.
std::string selectors_document(const std::string& aria_en) {
  // ordered_json keeps the built-in key order, so dump(1) gives a stable text that the tests
  // compare byte for byte with the stored file.
  auto doc = nlohmann::ordered_json::parse(automation::default_selectors_document());
  // If the built-in text is not an object, it is returned reformatted but with no entry changed.
  if (doc.is_object()) {
    doc["send_aria_en"] = aria_en;
  }
  return doc.dump(1);
}

// Builds a route from a status, a body and extra headers; other fields such as delay or truncation
// keep their defaults and are set on the result where a test needs them.
FixtureRoute answer(int status, std::string body, std::map<std::string, std::string> headers = {}) {
  FixtureRoute r;
  r.status = status;
  r.body = std::move(body);
  r.headers = std::move(headers);
  return r;
}

// Request options for the tests: only the timeout is set, 8 seconds unless a test passes a short
// one to make the service give up.
BackgroundHttp quick(std::chrono::milliseconds timeout = 8000ms) {
  BackgroundHttp o;
  o.timeout = timeout;
  return o;
}

// --- Version comparison ---

TEST(UpdateCheck, IsNewer) {
  // Every expectation below is relative to the application version, so the test stops here if that
  // version changes instead of reporting a list of misleading mismatches.
  ASSERT_STREQ(core::kAppVersion, "0.1.0");
  // Pins the comparison against 0.1.0: a pre-release of the same version is not newer, while build
  // metadata, a fourth component, a leading v and a numeric suffix after a hyphen all count as
  // newer. Empty text, letters, "0.1", an empty component and zero-padded components give false.
  const std::pair<const char*, bool> cases[] = {
      {"0.1.0", false},
      {"0.1.0-beta", false},
      {"0.1.0+build.7", true},
      {"0.1.1", true},
      {"0.2", true},
      {"1", true},
      {"0.0.9", false},
      {"0.1.0.1", true},
      {"v0.2.0", true},
      {"v0.1.0", true},
      {"", false},
      {"abc", false},
      {"0.1", false},
      {"0..1", false},
      {"00.01.00", false},
      {"0.1.0-2", true},
      {"99999999999999999999999.0", false},  // not a 64-bit number: dropped, leaving 0
      {"18446744073709551615", true},
  };
  for (const auto& [v, newer] : cases) EXPECT_EQ(update::is_newer(v), newer) << v;
  // is_newer_than compares two given versions instead of the built-in one; "2.0" beats "1.9.9" on
  // the first component alone.
  EXPECT_TRUE(update::is_newer_than("2.0", "1.9.9"));
  EXPECT_FALSE(update::is_newer_than("1.9.9", "2.0"));
}

TEST(UpdateCheck, VersionDocumentCases) {
  using core::UpdateInfo;
  struct Case {
    const char* name;
    const char* text;
    std::optional<UpdateInfo> want;
  };
  // Offers come back for the two cases with a string version newer than ours and an http or https
  // link, and an extra key such as notes does not matter. Every other case is refused: a number as
  // version, a missing or null link, file, javascript and bare-name links, a link with a space or
  // line break, an array, and text that is not JSON.
  const Case cases[] = {
      {"newer", R"({"version":"0.2.0","url":"https://dl.example/v.zip","notes":1})",
       UpdateInfo{"0.2.0", "https://dl.example/v.zip"}},
      {"http link", R"({"version":"1","url":"http://dl.example/x"})", UpdateInfo{"1", "http://dl.example/x"}},
      {"same version", R"({"version":"0.1.0","url":"https://dl.example/"})", std::nullopt},
      {"beta of ours", R"({"version":"0.1.0-beta","url":"https://dl.example/"})", std::nullopt},
      {"version a number", R"({"version":2,"url":"https://dl.example/"})", std::nullopt},
      {"url missing", R"({"version":"0.2.0"})", std::nullopt},
      {"url null", R"({"version":"0.2.0","url":null})", std::nullopt},
      {"file link", R"({"version":"0.2.0","url":"file:///etc/passwd"})", std::nullopt},
      {"script link", R"j({"version":"0.2.0","url":"javascript:alert(1)"})j", std::nullopt},
      {"command link", R"({"version":"0.2.0","url":"calc.exe"})", std::nullopt},
      {"link with a space", R"({"version":"0.2.0","url":"https://dl.example/a b"})", std::nullopt},
      {"link with a line break", R"({"version":"0.2.0","url":"https://dl.example/\n"})", std::nullopt},
      {"array", R"([{"version":"0.2.0","url":"https://dl.example/"}])", std::nullopt},
      {"not JSON", "<html>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(update::read_version_document(c.text), c.want) << c.name;

  // A long version text is cut for showing.
  const std::string long_version = "1." + std::string(200, '9');
  const auto got = update::read_version_document(R"({"version":")" + long_version + R"(","url":"https://d.example/"})");
  ASSERT_TRUE(got.has_value());
  // "1." followed by 200 nines is newer because its first component is 1; the shown version keeps
  // the first kShownVersionMax bytes and appends an ellipsis.
  EXPECT_EQ(got->version, long_version.substr(0, update::kShownVersionMax) + "…");
}

TEST(UpdateCheck, AgainstALocalServer) {
  FixtureServer server(FixtureServer::Scheme::kHttp);
  const std::string root = server.origin();
  server.route_text("/api/version.json", R"({"version":"0.3.1","url":"https://dl.example/velisto.zip"})");

  // The root is taken from the setting: everything from "/api/" on is dropped.
  const auto got = update::check_blocking(root + "/api/v1/license", quick());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (core::UpdateInfo{"0.3.1", "https://dl.example/velisto.zip"}));
  const auto log = server.requests();
  // One logged request: the check makes a single GET and no request before it.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/api/version.json");
  // Header names in the log are lowercase; the update check sends this User-Agent, while the
  // selectors download sends none.
  EXPECT_EQ(log[0].headers.at("user-agent"), "ostrel-gui/2");

  struct Case {
    const char* name;
    FixtureRoute route;
  };
  // Each of these answers must yield nothing: error and not-modified statuses even with a newer
  // body, a page that is not JSON, our own version, and a redirect that stays on plain http.
  const Case cases[] = {
      {"404", answer(404, R"({"version":"9.0.0","url":"https://dl.example/"})")},
      {"304", answer(304, "")},
      {"500", answer(500, R"({"version":"9.0.0","url":"https://dl.example/"})")},
      {"not JSON", answer(200, "<html>новая версия</html>")},
      {"same version", answer(200, R"({"version":"0.1.0","url":"https://dl.example/"})")},
      {"redirect to plain http", answer(302, "", {{"Location", root + "/elsewhere"}})},
  };
  // The redirect target serves a valid, newer offer, so the redirect case is refused for the
  // redirect itself and not for a missing target.
  server.route_text("/elsewhere", R"({"version":"9.0.0","url":"https://dl.example/"})");
  for (const auto& c : cases) {
    // Routing the same path again gives it this case's answer before the check runs.
    server.route("/api/version.json", c.route);
    EXPECT_FALSE(update::check_blocking(root, quick()).has_value()) << c.name;
  }

  // Nobody listening.
  const uint16_t closed = test::free_port();
  // The test binds nothing on this port, so the check meets no server and must return nothing.
  EXPECT_FALSE(update::check_blocking("http://127.0.0.1:" + std::to_string(closed), quick()).has_value());
}

TEST(UpdateCheck, SlowAnswerGivesNothing) {
  FixtureServer server(FixtureServer::Scheme::kHttp);
  FixtureRoute slow = answer(200, R"({"version":"9.0.0","url":"https://dl.example/"})");
  // The server waits 3 seconds before answering, six times the 500 ms timeout below.
  slow.delay_seconds = 3;
  server.route("/api/version.json", slow);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(update::check_blocking(server.origin(), quick(500ms)).has_value());
  // 2.5 seconds is less than the server's 3-second delay, so passing shows the check gave up at
  // its timeout instead of waiting for the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

// --- Selectors download ---

class SelectorsDownload : public ::testing::Test {
 protected:
  // Each test starts with the old file written into a fresh temporary folder, so any change to it
  // is detectable.
  void SetUp() override { ASSERT_TRUE(core::write_file_atomic(file(), kOldSelectors).ok()); }
  std::filesystem::path file() const { return automation::selectors_file_path(data.path()); }
  SelectorsDownloadOutcome run(std::chrono::milliseconds timeout = 8000ms) {
    // The setting is the origin plus "/api/"; the request still goes to "/api/selectors.json", as
    // it does when only the origin is passed in the redirect and unwritable-folder tests.
    return download_selectors(server.origin() + "/api/", data.path(), quick(timeout));
  }

  // A plain-http server; the TempDir is the data folder that holds selectors.json.
  FixtureServer server{FixtureServer::Scheme::kHttp};
  TempDir data;
};

TEST_F(SelectorsDownload, ValidDocumentReplacesTheFile) {
  const std::string doc = selectors_document("Send it");
  server.route_text("/api/selectors.json", doc);
  const auto outcome = run();
  EXPECT_TRUE(outcome.replaced) << outcome.reason;
  // The file holds exactly the served bytes, and loading it through the selectors parser sees the
  // changed entry.
  EXPECT_EQ(read_all(file()), doc);
  auto loaded = automation::load_selectors_from(file());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->send_aria_en, "Send it");

  const auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/api/selectors.json");
  // Unlike the update check, the selectors download sets no User-Agent header.
  EXPECT_EQ(log[0].headers.count("user-agent"), 0u);  // no User-Agent of its own
  EXPECT_EQ(automation::selectors_file_path(data.path()), data / "selectors.json");
}

TEST_F(SelectorsDownload, BadAnswersKeepTheOldFileByteForByte) {
  const std::string doc = selectors_document("x");
  struct Case {
    const char* name;
    FixtureRoute route;
  };
  FixtureRoute truncated = answer(200, doc);
  // Cut at half the document's length, so the body ends midway through valid JSON.
  truncated.truncate = doc.size() / 2;
  // Leading whitespace is valid JSON, so this body would parse as a good document; only the size
  // cap can refuse it, being exceeded by 10 bytes plus the document's length.
  FixtureRoute big = answer(200, std::string(kSelectorsMaxBytes + 10, ' ') + doc);
  // Every case must give replaced false with a non-empty reason and leave the old file untouched.
  const Case cases[] = {
      {"404", answer(404, doc)},
      {"500", answer(500, doc)},
      {"not JSON", answer(200, "<html>maintenance</html>")},
      {"empty body", answer(200, "")},
      {"JSON of another shape", answer(200, "[]")},
      {"object without the entries", answer(200, R"({"logged_in": 5})")},
      {"cut off", truncated},
      {"larger than the cap", big},
      {"unknown character set", answer(200, doc, {{"Content-Type", "application/json; charset=x-no-such-set"}})},
      {"redirect to plain http", answer(301, "", {{"Location", "/api/other.json"}})},
  };
  // The redirect target holds a valid document, so the 301 case is refused for going to plain
  // http, not for a missing target.
  server.route_text("/api/other.json", doc);
  for (const auto& c : cases) {
    server.route("/api/selectors.json", c.route);
    const auto outcome = run();
    EXPECT_FALSE(outcome.replaced) << c.name;
    EXPECT_FALSE(outcome.reason.empty()) << c.name;
    EXPECT_EQ(read_all(file()), kOldSelectors) << c.name;
  }
  // No server at all, and an empty setting.
  EXPECT_FALSE(
      download_selectors("http://127.0.0.1:" + std::to_string(test::free_port()), data.path(), quick()).replaced);
  // An empty setting must also be refused; the one read after both calls checks that neither
  // touched the file.
  EXPECT_FALSE(download_selectors("", data.path(), quick()).replaced);
  EXPECT_EQ(read_all(file()), kOldSelectors);
}

TEST_F(SelectorsDownload, SlowAnswerKeepsTheOldFile) {
  FixtureRoute slow = answer(200, selectors_document("late"));
  // A 3-second delay against the 500 ms timeout passed to run.
  slow.delay_seconds = 3;
  server.route("/api/selectors.json", slow);
  EXPECT_FALSE(run(500ms).replaced);
  EXPECT_EQ(read_all(file()), kOldSelectors);
}

TEST_F(SelectorsDownload, DeclaredCharacterSetIsStoredAsUtf8) {
  const std::string want = selectors_document("Отправить");
  // The document in windows-1251 (its letters outside ASCII are Russian ones).
  std::string body;
  // Re-encodes each code point of want: ASCII passes through, the 64 letters U+0410 to U+044F map
  // in order from 0xC0, and two more letters get single bytes of their own. Worked example: U+0410
  // gives 0xC0 + 0 = 0xC0, and U+044F gives 0xC0 + 0x3F = 0xFF.
  for (const char32_t cp : core::decode_utf8(want)) {
    if (cp < 0x80)
      body += static_cast<char>(cp);
    else if (cp >= 0x410 && cp <= 0x44F)
      body += static_cast<char>(0xC0 + (cp - 0x410));
    else if (cp == 0x401 || cp == 0x451)
      body += cp == 0x401 ? '\xA8' : '\xB8';
    else
      FAIL() << "no windows-1251 byte for U+" << std::hex << static_cast<unsigned>(cp);
  }
  ASSERT_NE(body.find("\xCE\xF2\xEF\xF0\xE0\xE2\xE8\xF2\xFC"), std::string::npos);  // "Отправить"
  // The encoded body is served from a file in the server's folder, with the character set declared
  // in the Content-Type header.
  const auto body_file = server.dir().write("cp1251.json", body);
  FixtureRoute route;
  route.body_file = body_file;
  route.headers = {{"Content-Type", "application/json; charset=windows-1251"}};
  server.route("/api/selectors.json", route);

  const auto outcome = run();
  ASSERT_TRUE(outcome.replaced) << outcome.reason;
  // The stored file equals the UTF-8 text, so the download converts from the declared set before
  // writing.
  EXPECT_EQ(read_all(file()), want);
  auto loaded = automation::load_selectors_from(file());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->send_aria_en, "Отправить");
}

TEST_F(SelectorsDownload, RedirectToHttpsIsFollowed) {
  // A default-constructed fixture server serves as the redirect target; its CA file is handed to
  // the request options below.
  FixtureServer secure;
  const std::string doc = selectors_document("via https");
  secure.route_text("/files/selectors.json", doc);
  // The plain-http server answers only with a 302 to the other server, so the file can change only
  // if that redirect is followed.
  server.route_redirect("/api/selectors.json", 302, secure.origin() + "/files/selectors.json");
  BackgroundHttp http = quick();
  http.ca_file = secure.ca_file();
  const auto outcome = download_selectors(server.origin(), data.path(), http);
  EXPECT_TRUE(outcome.replaced) << outcome.reason;
  EXPECT_EQ(read_all(file()), doc);
}

TEST(SelectorsDownloadFile, MissingOldFileAndUnwritableFolder) {
  FixtureServer server(FixtureServer::Scheme::kHttp);
  const std::string doc = selectors_document("new");
  server.route_text("/api/selectors.json", doc);
  TempDir data;
  // No old file exists in this folder, and the download still creates data/selectors.json.
  EXPECT_TRUE(download_selectors(server.origin(), data.path(), quick()).replaced);
  EXPECT_EQ(read_all(data / "selectors.json"), doc);

  TempDir blocked;
  // A directory occupies the file's path, so the file cannot be written and the outcome must
  // report no replacement.
  std::filesystem::create_directories(blocked / "selectors.json");
  EXPECT_FALSE(download_selectors(server.origin(), blocked.path(), quick()).replaced);
}

// --- Driver bootstrap ---

struct Lines {
  // Collects every line given to the sink; the lambda captures this, so a Lines object must
  // outlive each bootstrap call using its sink.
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
  // The result is an error, a started process, or an empty optional when nothing was started; a
  // driver build is served for the fixture's browser version, so a process is expected.
  auto started = run_driver_bootstrap(typed, f.data.path(), true, first.sink(), f.env());
  ASSERT_TRUE(started.ok()) << started.error().full();
  ASSERT_TRUE(started->has_value());
  // Moved out so the test can kill the process at the end.
  auto driver = std::move(**started);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.front(), "Скачивание / проверка WebDriver…");
  // The driver answers on the typed port, checked here without the trailing slash.
  EXPECT_TRUE(driver_manager::check_webdriver_http_status("http://127.0.0.1:" + std::to_string(port)).ok());

  Lines second;
  // The same address again: the first driver holds the port, so the call succeeds with nothing
  // started and logs only that the port is taken.
  auto taken = run_driver_bootstrap(typed, f.data.path(), true, second.sink(), f.env());
  ASSERT_TRUE(taken.ok()) << taken.error().full();
  EXPECT_FALSE(taken->has_value());
  EXPECT_EQ(second.lines, std::vector<std::string>{"Порт " + std::to_string(port) +
                                                   " уже занят — считаем, что драйвер уже запущен."});
  // The child is waited for after being killed, before the fixture is destroyed.
  EXPECT_TRUE(driver.kill().ok());
  (void)driver.wait();
}

TEST(DriverBootstrap, RemoteAddressStartsNothingAndFailuresAreErrors) {
  test::DriverFixture f;
  Lines remote;
  // A non-local address starts nothing and is not an error; a single log line says automatic
  // download is off.
  auto r = run_driver_bootstrap("http://192.168.1.20:4444", f.data.path(), false, remote.sink(), f.env());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(remote.lines, std::vector<std::string>{"WebDriver не localhost — авто-загрузка отключена."});

  // Chrome wanted, none installed and nothing to download: an error with a display text.
  f.chrome.version = std::nullopt;
  Lines failed;
  // The address has no scheme yet is still handled as local, so the missing browser makes the call
  // fail instead of being skipped.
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
  // Wires all three callbacks to one Seen by reference, so each Seen must outlive the job call.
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
  // The report is checked right after the call returns, so the job reports before returning.
  driver_bootstrap_job("http://192.168.1.20:4444", f.data.path(), true, report_into(remote), f.env());
  EXPECT_EQ(remote.log, std::vector<std::string>{"WebDriver не localhost — авто-загрузка отключена."});
  // For a remote address, ready is called once with no process and failed is never called.
  EXPECT_EQ(remote.ready, 1);
  EXPECT_FALSE(remote.driver);
  EXPECT_TRUE(remote.failed.empty());

  f.chrome.version = std::nullopt;
  Seen failed;
  driver_bootstrap_job("http://127.0.0.1:" + std::to_string(test::free_port()), f.data.path(), true,
                       report_into(failed), f.env());
  // On failure, ready is never called and failed gets one non-empty message.
  EXPECT_EQ(failed.ready, 0);
  ASSERT_EQ(failed.failed.size(), 1u);
  EXPECT_FALSE(failed.failed[0].empty());

  // A log consumer that throws ends the job with one failure.
  Seen thrown;
  DriverBootstrapReport r = report_into(thrown);
  // Only the log callback is replaced; the throw from its first line becomes the single failure,
  // and ready is not reached.
  r.log = [](std::string) { throw std::runtime_error("sink gone"); };
  driver_bootstrap_job("http://192.168.1.20:4444", f.data.path(), true, r, f.env());
  EXPECT_EQ(thrown.ready, 0);
  EXPECT_EQ(thrown.failed, std::vector<std::string>{"sink gone"});
}

}  // namespace
}  // namespace ostrel::gui::background
