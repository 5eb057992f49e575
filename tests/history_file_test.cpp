/*
 * Tests the run history store through its public functions: history_to_json writes entries as
 * two-space-indented JSON with keys in a fixed order, parse_history reads such text back or
 * refuses all of it, and push_history_entry and load_history_file keep the list in a file. Each
 * file test works in its own TempDir, so pushes from one test never reach another.
 */
#include "app/history_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ostrel::gui {
namespace {

// Total and sent are both set to n and failed to 0, so later checks tell entries apart by total
// alone; two calls with the same n compare equal.
HistoryEntry entry(uint64_t n) { return {"14.06.2025 10:30", "WhatsApp", n, n, 0, "/data/Reports/r.xlsx"}; }

TEST(HistoryFile, WritesPrettyJsonInKeyOrderAndReadsItBack) {
  // The Cyrillic report name must come out as raw UTF-8 in the text below, not as escape
  // sequences.
  const std::vector<HistoryEntry> entries = {{"01.02.2025 09:05", "Max", 3, 2, 1, "/d/Reports/Рассылка_1.xlsx"}};
  const std::string text = history_to_json(entries);
  EXPECT_EQ(text,
            "[\n  {\n    \"date\": \"01.02.2025 09:05\",\n    \"messenger\": \"Max\",\n    \"total\": 3,\n"
            "    \"sent\": 2,\n    \"failed\": 1,\n    \"report_path\": \"/d/Reports/Рассылка_1.xlsx\"\n  }\n]");
  EXPECT_EQ(parse_history(text), entries);
  // An empty list is written as "[]" with no line break inside.
  EXPECT_EQ(history_to_json({}), "[]");
}

TEST(HistoryFile, AnyFaultyEntryMakesTheWholeFileUnreadable) {
  const std::string good = R"({"date":"d","messenger":"m","total":1,"sent":1,"failed":0,"report_path":"p"})";
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  // An unknown extra key is tolerated, but a missing key, a count that is negative, written as 1.0
  // or quoted, a repeated key or a top-level object each make parse_history return nothing, even
  // when a good entry comes first.
  const Case cases[] = {
      {"one entry on one line", "[" + good + "]", true},
      {"extra key", R"([{"date":"d","messenger":"m","total":1,"sent":1,"failed":0,"report_path":"p","x":1}])", true},
      {"missing report_path", "[" + good + R"(,{"date":"d","messenger":"m","total":1,"sent":1,"failed":0}])", false},
      {"negative count", R"([{"date":"d","messenger":"m","total":-1,"sent":1,"failed":0,"report_path":"p"}])", false},
      {"fractional count", R"([{"date":"d","messenger":"m","total":1.0,"sent":1,"failed":0,"report_path":"p"}])", false},
      {"count as text", R"([{"date":"d","messenger":"m","total":"1","sent":1,"failed":0,"report_path":"p"}])", false},
      {"repeated key", R"([{"date":"d","date":"e","messenger":"m","total":1,"sent":1,"failed":0,"report_path":"p"}])",
       false},
      {"object instead of array", good, false},
      {"not json", "[", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_history(c.text).has_value(), c.readable) << c.name;
}

TEST(HistoryFile, PushPutsTheNewEntryFirstAndKeepsAHundred) {
  test::TempDir dir;
  const auto path = dir / "history.json";
  // A file that does not exist yet loads as an empty list.
  EXPECT_TRUE(load_history_file(path).empty());
  // After pushing 1 to 100 the newest comes first, so front has total 100 and back has total 1.
  for (uint64_t n = 1; n <= 100; ++n) push_history_entry(path, entry(n));
  auto entries = load_history_file(path);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front().total, 100u);
  EXPECT_EQ(entries.back().total, 1u);

  // The 101st push drops the entry with total 1, leaving 2 as the oldest.
  push_history_entry(path, entry(101));
  entries = load_history_file(path);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front().total, 101u);
  EXPECT_EQ(entries.back().total, 2u);  // the oldest is gone
}

TEST(HistoryFile, AnUnreadableFileIsReplacedByTheNewEntryAlone) {
  test::TempDir dir;
  // This entry lacks sent, failed and report_path, so the file is unreadable and the push starts a
  // new list from entry(5) alone.
  const auto path = dir.write("history.json", R"([{"date":"d","messenger":"m","total":1}])");
  push_history_entry(path, entry(5));
  EXPECT_EQ(load_history_file(path), std::vector<HistoryEntry>{entry(5)});
}

TEST(HistoryFile, AWriteThatFailsIsIgnored) {
  test::TempDir dir;
  // The parent directory does not exist; the push must neither throw nor create it.
  push_history_entry(dir / "missing" / "history.json", entry(1));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace ostrel::gui
