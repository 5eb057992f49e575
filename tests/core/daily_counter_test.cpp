/*
 * Tests DailyCounter, a per-day count kept in a small TOML file holding a date string and a count.
 * today_count and load only read, and they give zero for another day, a missing file or damaged
 * contents; read also reports why contents are damaged. add writes today's count plus n,
 * saturating at the uint32 maximum. It first moves damaged contents aside to daily.toml.bak and
 * refuses to write if that copy cannot be made. Dates are passed in as text so results do not
 * depend on the clock, except in the final test.
 */
#include "core/daily.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/time_format.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

// Fixed dates make every case independent of when the test runs.
constexpr const char* kToday = "2024-05-31";
constexpr const char* kYesterday = "2024-05-30";
// The largest uint32_t; counts saturate here.
constexpr uint32_t kMax = 4294967295u;

// The exact text add writes. Tests compare file bytes with it, so key order, the quoting of the
// date and the trailing newline all matter.
std::string counter_text(std::string_view date, uint32_t count) {
  return "date = \"" + std::string(date) + "\"\ncount = " + std::to_string(count) + "\n";
}

// Counts directory entries, used to check that no temporary file is left and whether a .bak copy
// exists.
size_t entries_in(const std::filesystem::path& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(DailyCounter, FileContentsAsReadForToday) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t count;
    // A damaged file makes read fail with a reason, while today_count and load still give zero.
    bool damaged = false;  // read() says why; the next add keeps the file as daily.toml.bak
  };
  // The date must be a TOML string equal to today. A quoted date with a blank just reads as
  // another day (0, not damaged), but a bare TOML date is damage. The count must be a TOML integer
  // from 0 to kMax. A repeated key, bad UTF-8, an empty file or cut-off text also count as damage.
  const Case cases[] = {
      {"today", counter_text(kToday, 7), 7},
      {"keys in other order", "count = 7\ndate = \"2024-05-31\"\n", 7},
      {"other keys besides", "date = \"2024-05-31\"\ncount = 7\nnote = \"x\"\n", 7},
      {"largest count", counter_text(kToday, kMax), kMax},
      {"zero", counter_text(kToday, 0), 0},
      {"byte order mark", "\xEF\xBB\xBF" + counter_text(kToday, 7), 7},
      {"yesterday", counter_text(kYesterday, 7), 0},
      {"date with a blank", "date = \" 2024-05-31\"\ncount = 7\n", 0},
      {"date as TOML date", "date = 2024-05-31\ncount = 7\n", 0, true},
      {"without count", "date = \"2024-05-31\"\n", 0, true},
      {"without date", "count = 7\n", 0, true},
      {"count as text", "date = \"2024-05-31\"\ncount = \"7\"\n", 0, true},
      {"count as float", "date = \"2024-05-31\"\ncount = 7.0\n", 0, true},
      {"negative count", "date = \"2024-05-31\"\ncount = -1\n", 0, true},
      {"count too large", "date = \"2024-05-31\"\ncount = 4294967296\n", 0, true},
      {"count beyond 64 bits", "date = \"2024-05-31\"\ncount = 99999999999999999999\n", 0, true},
      {"not TOML", "{\"date\": \"2024-05-31\", \"count\": 7}", 0, true},
      {"duplicate key", "date = \"2024-05-31\"\ncount = 7\ncount = 8\n", 0, true},
      {"invalid UTF-8", "date = \"2024-05-31\"\ncount = 7\n# \xFF\n", 0, true},
      {"empty file", "", 0, true},
      {"truncated", "date = \"2024-05", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per case, so the entry count and any .bak start from nothing.
    test::TempDir dir;
    const auto p = dir.write("daily.toml", c.text);
    // today_count and load never fail and agree on the count; load's date is today even when the
    // file held another day or was damaged.
    EXPECT_EQ(DailyCounter::today_count(p, kToday), c.count);
    const DailyCounter loaded = DailyCounter::load(p, kToday);
    EXPECT_EQ(loaded.date, kToday);
    EXPECT_EQ(loaded.count, c.count);
    EXPECT_EQ(test::read_all(p), c.text) << "reading never writes";
    const auto read = DailyCounter::read(p, kToday);
    // read fails exactly for the damaged cases.
    EXPECT_EQ(read.ok(), !c.damaged);
    if (read.ok()) EXPECT_EQ(read->count, c.count);

    // The next add replaces whatever was there with today's counter, keeping a damaged one aside.
    (void)DailyCounter::add(p, 2, kToday);
    // Saturating sum: for kMax, kMax > kMax - 2, so the expected value stays kMax. Yesterday's and
    // damaged files count as 0, so they expect 2.
    const uint32_t expected = c.count > kMax - 2 ? kMax : c.count + 2;
    EXPECT_EQ(test::read_all(p), counter_text(kToday, expected));
    // A damaged file leaves two entries, the counter and its .bak copy; every other case leaves
    // only the counter.
    EXPECT_EQ(entries_in(dir.path()), c.damaged ? 2u : 1u) << "no temporary file left behind";
    if (c.damaged) EXPECT_EQ(test::read_all(dir / "daily.toml.bak"), c.text);
  }
}

TEST(DailyCounter, ADamagedCounterSaysWhyAndIsNotWrittenOverWhenItCannotBeKept) {
  test::TempDir dir;
  const auto p = dir.write("daily.toml", "date = \"2024-05-31\"\ncount = 140,\n");
  const auto read = DailyCounter::read(p, kToday);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().display(), "не TOML (строка 2)");
  // Its copy cannot be written (a folder stands where it goes): the counter stays as it was.
  std::filesystem::create_directories(dir / "daily.toml.bak");
  const auto added = DailyCounter::add(p, 1, kToday);
  ASSERT_FALSE(added.ok()) << "a count written over a counter whose copy could not be kept";
  EXPECT_TRUE(added.error().display().starts_with(p.string() + ": не читается (не TOML (строка 2)), а копию"))
      << added.error().display();
  EXPECT_EQ(test::read_all(p), "date = \"2024-05-31\"\ncount = 140,\n");
  // A missing file is not damage: read succeeds.
  EXPECT_TRUE(DailyCounter::read(dir / "missing.toml", kToday).ok());
}

TEST(DailyCounter, MissingFileStartsAtZero) {
  test::TempDir dir;
  EXPECT_EQ(DailyCounter::today_count(dir / "daily.toml", kToday), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "daily.toml"));
  // A directory where the file should be gives zero rather than an error.
  EXPECT_EQ(DailyCounter::today_count(dir.path(), kToday), 0u) << "a folder in place of the file";
}

TEST(DailyCounter, YesterdaysCounterRestartsToday) {
  test::TempDir dir;
  const auto p = dir.write("daily_email.toml", counter_text(kYesterday, 40));
  EXPECT_EQ(DailyCounter::today_count(p, kToday), 0u);
  EXPECT_EQ(DailyCounter::today_count(p, kYesterday), 40u);
  (void)DailyCounter::add(p, 3, kToday);
  EXPECT_EQ(test::read_all(p), counter_text(kToday, 3));
  EXPECT_EQ(DailyCounter::today_count(p, kToday), 3u);
}

// A count read before midnight and added after it lands on the new day only. The file holds a
// single day, so the old date now reads 0 and the new one 4, not 9.
TEST(DailyCounter, RunAcrossMidnightCreditsTheNewDay) {
  test::TempDir dir;
  const auto p = dir.write("daily.toml", counter_text("2024-12-31", 5));
  // The launcher reads the first day's count before the run...
  EXPECT_EQ(DailyCounter::today_count(p, "2024-12-31"), 5u);
  // ...and the run's sends are added after midnight.
  (void)DailyCounter::add(p, 4, "2025-01-01");
  EXPECT_EQ(test::read_all(p), counter_text("2025-01-01", 4));
  EXPECT_EQ(DailyCounter::today_count(p, "2025-01-01"), 4u);
  EXPECT_EQ(DailyCounter::today_count(p, "2024-12-31"), 0u);
}

TEST(DailyCounter, AddAccumulatesAndSaturates) {
  struct Case {
    uint32_t start;
    uint32_t n;
    uint32_t result;
  };
  // Around saturation: 4294967290 + 5 is exactly kMax, while + 10 and 1 + kMax would wrap and are
  // clamped to kMax.
  const Case cases[] = {
      {0, 0, 0},          {5, 0, 5},       {5, 3, 8}, {4294967290u, 5, kMax}, {4294967290u, 10, kMax},
      {kMax, kMax, kMax}, {1, kMax, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.n));
    test::TempDir dir;
    const auto p = dir.write("daily_avito.toml", counter_text(kToday, c.start));
    (void)DailyCounter::add(p, c.n, kToday);
    EXPECT_EQ(test::read_all(p), counter_text(kToday, c.result));
  }
}

// Adding zero still creates the file with today's date, and later adds accumulate from it: 0 + 2 +
// 3 = 5.
TEST(DailyCounter, AddWritesEvenNothing) {
  test::TempDir dir;
  const auto p = dir / "daily.toml";
  (void)DailyCounter::add(p, 0, kToday);
  EXPECT_EQ(test::read_all(p), counter_text(kToday, 0));
  (void)DailyCounter::add(p, 2, kToday);
  (void)DailyCounter::add(p, 3, kToday);
  EXPECT_EQ(DailyCounter::today_count(p, kToday), 5u);
}

// With a missing parent folder, add fails, the message starts with the path, and the folder is not
// created.
TEST(DailyCounter, AWriteThatFailsSaysWhereAndChangesNothing) {
  test::TempDir dir;
  const auto in_missing = DailyCounter::add(dir / "missing/daily.toml", 1, kToday);
  ASSERT_FALSE(in_missing.ok());
  EXPECT_TRUE(in_missing.error().display().starts_with((dir / "missing/daily.toml").string() + ": "))
      << in_missing.error().display();
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // A folder at the counter's path makes add fail. The folder stays, and the single remaining
  // entry shows no temporary file was left.
  std::filesystem::create_directory(dir / "daily.toml");
  const auto on_folder = DailyCounter::add(dir / "daily.toml", 1, kToday);
  ASSERT_FALSE(on_folder.ok());
  EXPECT_TRUE(on_folder.error().display().starts_with((dir / "daily.toml").string() + ": "))
      << on_folder.error().display();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "daily.toml"));
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(DailyCounter, TextOfTheFile) {
  // to_toml gives nullopt for a date that would need escaping in a TOML string, such as a quote,
  // newline, backslash or DEL. The first such date would otherwise add a key "y" to the file.
  EXPECT_EQ(DailyCounter({kToday, 12}).to_toml(), counter_text(kToday, 12));
  EXPECT_EQ(DailyCounter({"x\"\ny = 1", 1}).to_toml(), std::nullopt) << "a date that would need escapes";
  EXPECT_EQ(DailyCounter({"a\\b", 1}).to_toml(), std::nullopt);
  EXPECT_EQ(DailyCounter({"a\x7f", 1}).to_toml(), std::nullopt);
}

// date_text is taken between two readings of the local date. If those readings differ the day has
// changed mid-test, and the test is skipped rather than compared against the wrong day.
TEST(DailyCounter, DateTextIsTheLocalDateOfTheMoment) {
  const std::string before = format_local_time(std::chrono::system_clock::now(), "%Y-%m-%d");
  const std::string text = date_text(std::chrono::system_clock::now());
  const std::string after = format_local_time(std::chrono::system_clock::now(), "%Y-%m-%d");
  if (before != after) GTEST_SKIP() << "the day changed during the test";
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2})")));
  EXPECT_EQ(text, before);
  test::TempDir dir;
  const auto p = dir / "daily.toml";
  (void)DailyCounter::add(p, 2, text);
  EXPECT_EQ(test::read_all(p), counter_text(before, 2));
}

}  // namespace
}  // namespace ostrel::core
