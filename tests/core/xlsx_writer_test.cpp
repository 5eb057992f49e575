/*
 * Tests the spreadsheet writer in four ways. The first checks the helper that fits text into a
 * cell. The second writes a workbook and reads it back both through an outside inspector and
 * through the project's own reader. The third checks that a writer dropped without saving leaves
 * no file, and the fourth that many workbooks saved from parallel threads all arrive. A writer is
 * made by create and filled with write calls, and only save puts the file on disk; a second save
 * is refused.
 */
#include "core/xlsx_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/xlsx_reader.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"
#include "support/processes/linux_only.h"

namespace ostrel::core {
namespace {

std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The cases trace the cap of 32767 cell characters: "я" is two bytes but one character, so 32768
// of them keep 32767. 20000 emoji keep 16383, which is 32766 units, because a 16384th would need
// 32768. An invalid byte becomes the UTF-8 replacement character.
TEST(XlsxWriter, TextIsCutToWhatACellHoldsAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::string fitted;
  };
  const Case cases[] = {
      {"короткий", "короткий"},
      {repeat("a", 32767), repeat("a", 32767)},
      {repeat("a", 40000), repeat("a", 32767)},
      {repeat("я", 32768), repeat("я", 32767)},
      // An emoji takes two of the cell's characters and is never split.
      {repeat("a", 32766) + "🎉", repeat("a", 32766)},
      {repeat("🎉", 20000), repeat("🎉", 16383)},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
  };
  // The substring only keeps failure messages short.
  for (const auto& c : cases) EXPECT_EQ(fit_cell_text(c.text), c.fitted) << c.text.substr(0, 20);
}

TEST(XlsxWriter, CellsReadBackWithTheirTypes) {
  OSTREL_NEEDS_LINUX_PROGRAM("openpyxl");
  test::TempDir dir;
  const auto path = dir / "таблица.xlsx";
  {
    auto book = XlsxTableWriter::create(path);
    ASSERT_TRUE(book.ok());
    ASSERT_TRUE(book->write_header({"Заголовок", "Число"}).ok());
    // Text that looks like a formula must come back as a shared string, not a formula.
    ASSERT_TRUE(book->write_text(1, 0, "=1+1").ok());
    // This number is beyond 32-bit range, so the check shows it stays exact and typed as a number.
    ASSERT_TRUE(book->write_number(1, 1, 79001234567.0).ok());
    ASSERT_TRUE(book->write_text(2, 0,
                                 "a\x01"
                                 "b")
                    .ok());  // control characters survive as escapes
    ASSERT_TRUE(book->set_column_width(0, 30).ok());
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing on disk before save
    ASSERT_TRUE(book->save().ok());
    EXPECT_FALSE(book->save().ok());
  }
  const auto sheet = test::inspect_xlsx(path)["sheets"][0];
  EXPECT_EQ(sheet["rows"][1][0]["v"], "=1+1");
  EXPECT_EQ(sheet["rows"][1][0]["t"], "s");
  EXPECT_EQ(sheet["rows"][1][1]["v"], 79001234567);
  EXPECT_EQ(sheet["rows"][1][1]["t"], "n");
  // Row 0 holds the header, which the writer makes bold.
  EXPECT_TRUE(sheet["rows"][0][1]["bold"].get<bool>());

  // The second readback, through the project's own reader, shows the control character returns as
  // the original byte.
  auto ours = XlsxWorkbook::open(path);
  ASSERT_TRUE(ours.ok());
  auto cells = ours->read_sheet(*ours->first_worksheet());
  ASSERT_TRUE(cells.ok());
  const auto rows = cells->range_rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][1], CellValue::make_number(79001234567.0));
  EXPECT_EQ(rows[2][0], CellValue::make_text("a\x01"
                                             "b"));
}

TEST(XlsxWriter, ADiscardedWriterLeavesNothing) {
  test::TempDir dir;
  {
    auto book = XlsxTableWriter::create(dir / "x.xlsx");
    ASSERT_TRUE(book.ok());
    ASSERT_TRUE(book->write_text(0, 0, "x").ok());
  }
  // The directory holds neither the target nor any scratch file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Reports of runs that end together are saved at once (and test programs run side by side):
// the library's scratch files must not collide.
TEST(XlsxWriter, WorkbooksSavedSideBySideAllArrive) {
  test::TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kBooks = 25;
  // Each thread appends only to its own slot, so no lock is needed.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int b = 0; b < kBooks; ++b) {
        const auto path = dir / ("отчёт_" + std::to_string(t) + "_" + std::to_string(b) + ".xlsx");
        auto book = XlsxTableWriter::create(path);
        // A failed create is sent down the same reporting path as a failed write or save.
        Status saved = book.ok() ? book->write_text(0, 0, "ячейка") : Status(book.error());
        if (saved.ok()) saved = book->save();
        if (!saved.ok()) failures[t] += path.filename().string() + ": " + saved.error().display() + "\n";
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  size_t files = 0;
  // Every entry is counted, so leftover scratch files with other extensions would fail the test.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".xlsx") << entry.path();
  }
  // 8 threads times 25 books gives 200 files.
  EXPECT_EQ(files, size_t{kThreads * kBooks});
}

}  // namespace
}  // namespace ostrel::core
