// The selectors download: a valid document replaces the file, anything else keeps the old one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/selectors.h"
#include "background/selectors_download.h"
#include "core/file_io.h"
#include "core/utf8.h"
#include "fixture_answers.h"
#include "support/files/temp_dir.h"
#include "support/servers/fixture_server.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::background {
namespace {

using namespace std::chrono_literals;
using test::FixtureRoute;
using test::FixtureServer;
using test::read_all;
using test::TempDir;

// Different from every served document, so any write to the file shows up in a comparison with
// this text.
const std::string kOldSelectors = "{\"old\": \"file\", \"kept\": \"byte for byte\"}\n";

// The built-in document with one entry changed, so a replacement is visible.
std::string selectors_document(const std::string& aria_en) {
  // ordered_json keeps the built-in key order, so dump(1) gives a stable text to compare byte for
  // byte with the stored file.
  auto doc = nlohmann::ordered_json::parse(automation::default_selectors_document());
  if (doc.is_object()) {
    doc["send_aria_en"] = aria_en;
  }
  return doc.dump(1);
}

class SelectorsDownload : public ::testing::Test {
 protected:
  // Seeds the old file in a fresh folder before each test.
  void SetUp() override { ASSERT_TRUE(core::write_file_atomic(file(), kOldSelectors).ok()); }
  std::filesystem::path file() const { return automation::selectors_file_path(data.path()); }
  SelectorsDownloadOutcome run(std::chrono::milliseconds timeout = 8000ms) {
    // The setting is the origin plus "/api/"; the request lands on "/api/selectors.json", just as
    // when only the origin is passed.
    return download_selectors(server.origin() + "/api/", data.path(), quick(timeout));
  }

  FixtureServer server{FixtureServer::Scheme::kHttp};
  TempDir data;
};

TEST_F(SelectorsDownload, ValidDocumentReplacesTheFile) {
  const std::string doc = selectors_document("Send it");
  server.route_text("/api/selectors.json", doc);
  const auto outcome = run();
  EXPECT_TRUE(outcome.replaced) << outcome.reason;
  EXPECT_EQ(read_all(file()), doc);
  auto loaded = automation::load_selectors_from(file());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->send_aria_en, "Send it");

  const auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/api/selectors.json");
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
  truncated.truncate = doc.size() / 2;
  // Leading whitespace is valid JSON, so only the size cap can refuse this body, which exceeds it
  // by 10 bytes plus the document.
  FixtureRoute big = answer(200, std::string(kSelectorsMaxBytes + 10, ' ') + doc);
  FixtureRoute big_in_chunks = big;
  // The same oversized body sent in chunks, so the cap must hold while reading as well as against
  // a declared length.
  big_in_chunks.chunked = true;
  auto deep_doc = nlohmann::ordered_json::parse(doc);
  // Adds key "x" holding 32 nested arrays; the document stays valid, so only a nesting bound can
  // refuse it.
  deep_doc["x"] = nlohmann::json::parse(std::string(32, '[') + std::string(32, ']'));
  // Every case must give replaced false, a non-empty reason and an untouched old file.
  const Case cases[] = {
      {"404", answer(404, doc)},
      {"500", answer(500, doc)},
      {"not JSON", answer(200, "<html>maintenance</html>")},
      {"empty body", answer(200, "")},
      {"JSON of another shape", answer(200, "[]")},
      {"object without the entries", answer(200, R"({"logged_in": 5})")},
      {"cut off", truncated},
      {"larger than the cap", big},
      {"larger than the cap, without a length", big_in_chunks},
      {"nested past the bound", answer(200, deep_doc.dump())},
      {"unknown character set", answer(200, doc, {{"Content-Type", "application/json; charset=x-no-such-set"}})},
      {"redirect to plain http", answer(301, "", {{"Location", "/api/other.json"}})},
  };
  // The redirect target is valid, so the 301 case is refused for going to plain http.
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
  // An empty setting must also be refused; the read after both calls checks the file survived
  // both.
  EXPECT_FALSE(download_selectors("", data.path(), quick()).replaced);
  EXPECT_EQ(read_all(file()), kOldSelectors);
}

TEST_F(SelectorsDownload, SlowAnswerKeepsTheOldFile) {
  FixtureRoute slow = answer(200, selectors_document("late"));
  // 3 seconds of delay against the 500 ms timeout passed to run below.
  slow.delay_seconds = 3;
  server.route("/api/selectors.json", slow);
  EXPECT_FALSE(run(500ms).replaced);
  EXPECT_EQ(read_all(file()), kOldSelectors);
}

TEST_F(SelectorsDownload, DeclaredCharacterSetIsStoredAsUtf8) {
  const std::string want = selectors_document("Отправить");
  // The document in windows-1251 (its letters outside ASCII are Russian ones).
  std::string body;
  // Re-encodes want: ASCII passes through, U+0410 to U+044F map in order from 0xC0, and two more
  // letters get their own bytes. Worked example: U+0410 gives 0xC0 and U+044F gives 0xC0 + 0x3F =
  // 0xFF.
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
  // Served from a file in the server's folder, with the character set declared in Content-Type.
  const auto body_file = server.dir().write("cp1251.json", body);
  FixtureRoute route;
  route.body_file = body_file;
  route.headers = {{"Content-Type", "application/json; charset=windows-1251"}};
  server.route("/api/selectors.json", route);

  const auto outcome = run();
  // The stored bytes equal the UTF-8 text, so the download converts from the declared set before
  // writing.
  ASSERT_TRUE(outcome.replaced) << outcome.reason;
  EXPECT_EQ(read_all(file()), want);
  auto loaded = automation::load_selectors_from(file());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->send_aria_en, "Отправить");
}

TEST_F(SelectorsDownload, RedirectToHttpsIsFollowed) {
  FixtureServer secure;
  const std::string doc = selectors_document("via https");
  secure.route_text("/files/selectors.json", doc);
  // The plain-http server only redirects, so the file changes only if the redirect to the other
  // server is followed.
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
  // No old file exists here, and the download still creates data/selectors.json.
  EXPECT_TRUE(download_selectors(server.origin(), data.path(), quick()).replaced);
  EXPECT_EQ(read_all(data / "selectors.json"), doc);

  TempDir blocked;
  // A directory at the file's path makes the write impossible, so no replacement is reported.
  std::filesystem::create_directories(blocked / "selectors.json");
  EXPECT_FALSE(download_selectors(server.origin(), blocked.path(), quick()).replaced);
}
}  // namespace
}  // namespace ostrel::gui::background
