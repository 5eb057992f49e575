// Writer of simple .xlsx tables (libxlsxwriter): one worksheet with the writer's default name,
// a bold header row, text and number cells, column widths. The workbook is written to a
// temporary name beside the target and renamed into place, so a failure leaves no
// half-written file and an existing file untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// Most characters (UTF-16 code units) one cell can hold.
inline constexpr size_t kXlsxMaxCellChars = 32767;

// The text cut to what one cell can hold, at a character boundary; bytes that are not UTF-8
// become U+FFFD.
std::string fit_cell_text(std::string_view text);

class XlsxTableWriter {
 public:
  // A new workbook that save() writes to `path`. Nothing touches the disk before save().
  static Result<XlsxTableWriter> create(const std::filesystem::path& path);

  XlsxTableWriter(XlsxTableWriter&&) noexcept;
  XlsxTableWriter& operator=(XlsxTableWriter&&) noexcept;
  ~XlsxTableWriter();

  // Row 0, every cell bold text.
  Status write_header(const std::vector<std::string_view>& cells);
  // A text cell: stays text even when it starts with "=". Over-long text is cut (fit_cell_text).
  Status write_text(uint32_t row, uint16_t col, std::string_view text);
  Status write_number(uint32_t row, uint16_t col, double value);
  // Width in the workbook's character units.
  Status set_column_width(uint16_t col, double width);

  // Writes the workbook and renames it over `path`. The writer is spent afterwards.
  Status save();

 private:
  struct State;
  explicit XlsxTableWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A workbook of the bold `header` and `rows` rows of text cells below it, row i's cells in header
// order from `cells(i)`, saved over `path` as XlsxTableWriter::save does.
Status write_text_table(const std::filesystem::path& path, const std::vector<std::string_view>& header, size_t rows,
                        const std::function<std::vector<std::string_view>(size_t)>& cells);

}  // namespace ostrel::core
