// The update check: comparing versions, reading the version document, and asking a local server.
#include <gtest/gtest.h>

#include "background/update_check.h"
#include "core/version.h"
#include "fixture_answers.h"
#include "support/servers/fixture_server.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::background {
namespace {

using namespace std::chrono_literals;
using test::FixtureRoute;
using test::FixtureServer;

TEST(UpdateCheck, IsNewer) {
  // Every expectation below is relative to this version, so the test stops here if it changes
  // rather than list misleading mismatches.
  ASSERT_STREQ(core::kAppVersion, "0.1.0");
  // Against 0.1.0, a pre-release of the same version is not newer, while build metadata, a fourth
  // component, a leading v and a hyphen with a number count as newer; empty, letters, "0.1", empty
  // and zero-padded components give false.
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
  // Compares two given versions; "2.0" wins on its first component alone.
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
  // Offers come only from the first two cases, a newer string version with an http or https link;
  // an extra key such as notes is ignored. The rest are refused: a number as version, a missing or
  // null link, other schemes and bare names, a space or line break in the link, an array, and text
  // that is not JSON.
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

  // An offer that is well-formed apart from its bounds is not taken.
  const std::string offer = R"({"version":"0.2.0","url":"https://dl.example/","x":)";
  // The limits the reader enforces, with the depth and byte bounds used below.
  const auto within = update::kVersionDocumentBounds;
  // The depth case puts max_depth arrays inside the object, one level past the bound once the
  // object is counted; the length case adds a string of max_bytes characters, so with the prefix
  // the text is longer than max_bytes.
  const std::pair<const char*, std::string> past_bounds[] = {
      {"nested past the bound", offer + std::string(within.max_depth, '[') + std::string(within.max_depth, ']') + "}"},
      {"longer than the bound", offer + "\"" + std::string(within.max_bytes, 'x') + "\"}"},
  };
  for (const auto& [name, text] : past_bounds) EXPECT_EQ(update::read_version_document(text), std::nullopt) << name;

  // A long version text is cut for showing.
  const std::string long_version = "1." + std::string(200, '9');
  // "1." with 200 nines is newer on its first component; the shown version keeps the first
  // kShownVersionMax bytes plus an ellipsis.
  const auto got = update::read_version_document(R"({"version":")" + long_version + R"(","url":"https://d.example/"})");
  ASSERT_TRUE(got.has_value());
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
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/api/version.json");
  // Header names are logged lowercase; the update check sends this User-Agent.
  EXPECT_EQ(log[0].headers.at("user-agent"), "ostrel-gui/2");

  struct Case {
    const char* name;
    FixtureRoute route;
  };
  // Each answer must give nothing: error or not-modified statuses even with a newer body, a page
  // that is not JSON, our own version, and a redirect staying on plain http.
  const Case cases[] = {
      {"404", answer(404, R"({"version":"9.0.0","url":"https://dl.example/"})")},
      {"304", answer(304, "")},
      {"500", answer(500, R"({"version":"9.0.0","url":"https://dl.example/"})")},
      {"not JSON", answer(200, "<html>новая версия</html>")},
      {"same version", answer(200, R"({"version":"0.1.0","url":"https://dl.example/"})")},
      {"redirect to plain http", answer(302, "", {{"Location", root + "/elsewhere"}})},
  };
  // The redirect target holds a newer offer, so the redirect case fails for the redirect itself.
  server.route_text("/elsewhere", R"({"version":"9.0.0","url":"https://dl.example/"})");
  for (const auto& c : cases) {
    server.route("/api/version.json", c.route);
    EXPECT_FALSE(update::check_blocking(root, quick()).has_value()) << c.name;
  }

  // Nobody listening.
  const uint16_t closed = test::free_port();
  EXPECT_FALSE(update::check_blocking("http://127.0.0.1:" + std::to_string(closed), quick()).has_value());
}

TEST(UpdateCheck, SlowAnswerGivesNothing) {
  FixtureServer server(FixtureServer::Scheme::kHttp);
  FixtureRoute slow = answer(200, R"({"version":"9.0.0","url":"https://dl.example/"})");
  // The server waits 3 seconds, six times the 500 ms timeout below.
  slow.delay_seconds = 3;
  server.route("/api/version.json", slow);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(update::check_blocking(server.origin(), quick(500ms)).has_value());
  // 2.5 seconds is under the 3-second delay, so passing shows the check stopped at its timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}
}  // namespace
}  // namespace ostrel::gui::background
