// The per-recipient lines of a run read back as a cut-off run is told: counts and everyone who
// was or may have been written to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run_progress.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

using Names = std::vector<std::string>;

TEST(RunProgress, TheLinesReadBackAsTheRunLeftThem) {
  const struct {
    const char* what;
    std::string lines;
    uint64_t delivered, may_have_gone, refused, excluded;
    Names written_to;
  } cases[] = {
      {"nothing written", "", 0, 0, 0, 0, {}},
      {"every outcome",
       "исключён\ta\nначато\tb\nотправлено\tb\nначато\tc\nотказ\tc\nначато\td\nмогло уйти\td\nначато\te\n"
       "проверено\te\n",
       2, 1, 1, 1, Names{"b", "d"}},
      {"in flight at the end", "начато\tb\nотправлено\tb\nначато\tc\n", 1, 1, 0, 0, Names{"b", "c"}},
      {"an outcome line cut mid-write: still in flight", "начато\tb\nотправле", 0, 1, 0, 0, Names{"b"}},
      {"a line before the send cut mid-write: not yet written to", "начато\tb\nотказ\tb\nнача", 0, 0, 1, 0, {}},
      {"lines of another kind are passed over", "10:30:05 , b\nначато\tc\nотправлено\tc\n", 1, 0, 0, 0, Names{"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir.write("ход.txt", c.lines);
    const auto read = core::read_run_progress(file);
    ASSERT_TRUE(read.ok()) << read.error().display();
    EXPECT_EQ(read->delivered, c.delivered);
    EXPECT_EQ(read->may_have_gone, c.may_have_gone);
    EXPECT_EQ(read->refused, c.refused);
    EXPECT_EQ(read->excluded, c.excluded);
    EXPECT_EQ(read->written_to, c.written_to);
  }
}

// Each recipient's outcome, as a value: in flight at the end is one that may have gone, a check
// is none.
TEST(RunProgress, EachRecipientReadsBackWithItsOutcome) {
  using O = core::RecordOutcome;
  TempDir dir;
  const auto file = dir.write("ход.txt",
                              "исключён\ta\nначато\tb\nотправлено\tb\nначато\tc\nотказ\tc\nначато\td\nмогло "
                              "уйти\td\nначато\te\nпроверено\te\nначато\tf\n");
  const auto read = core::read_run_progress(file);
  ASSERT_TRUE(read.ok()) << read.error().display();
  std::vector<std::pair<std::string, O>> got;
  for (const auto& o : read->outcomes) got.emplace_back(o.recipient, o.outcome);
  EXPECT_EQ(
      got,
      (std::vector<std::pair<std::string, O>>{
          {"a", O::Excluded}, {"b", O::Delivered}, {"c", O::Failed}, {"d", O::MayHaveGone}, {"f", O::MayHaveGone}}));
}

TEST(RunProgress, AMissingFileIsARunThatWroteNothing) {
  TempDir dir;
  const auto read = core::read_run_progress(dir / "нет.txt");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->processed(), 0u);
  EXPECT_TRUE(read->written_to.empty());
}

// A file larger than any run writes is refused before it is read.
TEST(RunProgress, AFileLargerThanAnyRunWritesIsRefused) {
  TempDir dir;
  const auto file = dir.write("ход.txt", "начато\tb\n");
  std::filesystem::resize_file(file, core::kMaxProgressBytes + 1);  // sparse: nothing is written
  const auto read = core::read_run_progress(file);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().display(), "больше 256 МиБ — это не файл программы");
}

}  // namespace
}  // namespace ostrel::test
