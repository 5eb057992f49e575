/*
 * Writes test rows into a workbook through the product's xlsx writer, putting each cell at its
 * zero-based row and column index. Cells that hold std::monostate are skipped, and each writer
 * step is checked with a non-fatal expectation, so the path comes back even when a step fails.
 */
#include "support/files/workbook_writer.h"

#include <gtest/gtest.h>

#include "core/xlsx_writer.h"

namespace ostrel::test {

std::filesystem::path write_book(const std::filesystem::path& path, const std::vector<std::vector<BookCell>>& rows) {
  auto book = core::XlsxTableWriter::create(path);
  EXPECT_TRUE(book.ok());
  // Without a writer there is nothing to fill or save, so the path comes back although no file may
  // exist at it.
  if (!book.ok()) return path;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<uint32_t>(r);
      const auto col = static_cast<uint16_t>(c);
      if (const auto* s = std::get_if<std::string>(&rows[r][c])) {
        EXPECT_TRUE(book->write_text(row, col, *s).ok());
      } else if (const auto* d = std::get_if<double>(&rows[r][c])) {
        EXPECT_TRUE(book->write_number(row, col, *d).ok());
      }
    }
  }
  EXPECT_TRUE(book->save().ok());
  return path;
}

}  // namespace ostrel::test
