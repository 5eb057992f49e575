// Reader of .xlsx workbooks (Office Open XML, transitional and strict): the sheets of a
// workbook and the typed cells of one worksheet. The file is read into memory and unpacked
// part by part with capped sizes; nothing is written to disk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/big_block.h"
#include "core/result.h"
#include "core/text_store.h"
#include "core/zip_in_memory.h"

namespace ostrel::core {

// The cause given when a sheet holds a row past the last one a worksheet has.
inline constexpr const char* kSheetTooManyRows =
    "на листе больше 1 048 576 строк, а столько не помещается на лист Excel";

struct XlsxLimits {
  size_t max_file_bytes = size_t{1} << 30;    // the workbook file itself
  size_t max_part_bytes = size_t{256} << 20;  // uncompressed size of one part
  size_t max_entries = 10000;                 // entries of the zip archive
};

// One cell's value. Dates and times are numbers (their serial number), as spreadsheets keep them.
struct CellValue {
  enum class Kind : uint8_t { Empty, Number, Text, Boolean, Error };

  Kind kind = Kind::Empty;
  double number = 0;  // Number; 1 or 0 for Boolean
  std::string text;   // Text; the code of an Error, e.g. "#DIV/0!"

  static CellValue make_number(double value) { return {Kind::Number, value, {}}; }
  static CellValue make_text(std::string value) { return {Kind::Text, 0, std::move(value)}; }
  static CellValue make_boolean(bool value) { return {Kind::Boolean, value ? 1.0 : 0.0, {}}; }
  static CellValue make_error(std::string code) { return {Kind::Error, 0, std::move(code)}; }

  bool operator==(const CellValue&) const = default;
};

// The cells of one row of a used range, counted from the range's first column. Only cells that
// hold a value are kept, so a row whose one value sits in a far column costs one cell; looking a
// column up is a binary search, walking every column from begin() to end() is linear.
class RowCells {
 public:
  struct Present {
    static constexpr uint32_t kNotShared = UINT32_MAX;

    uint32_t col = 0;
    CellValue value;
    // The number of the value's text among the workbook's shared strings; kNotShared for a
    // value the cell holds itself.
    uint32_t shared = kNotShared;

    // Where a text is kept is not part of the cell's value.
    bool operator==(const Present& other) const { return col == other.col && value == other.value; }
  };

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CellValue;
    using difference_type = std::ptrdiff_t;
    using pointer = const CellValue*;
    using reference = const CellValue&;

    const_iterator() = default;
    const_iterator(const RowCells* row, size_t col, size_t next) : row_(row), col_(col), next_(next) {}
    reference operator*() const;
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return col_ == other.col_; }

   private:
    const RowCells* row_ = nullptr;
    size_t col_ = 0;
    size_t next_ = 0;  // the first present cell at or after col_
  };
  using iterator = const_iterator;
  using value_type = CellValue;

  RowCells() = default;
  // A copy holds the row's cells only, not the room kept for reuse.
  RowCells(const RowCells& other)
      : present_(other.present().begin(), other.present().end()), used_(other.used_), width_(other.width_) {}
  RowCells& operator=(const RowCells& other) {
    if (this != &other) *this = RowCells(other);
    return *this;
  }
  RowCells(RowCells&&) = default;
  RowCells& operator=(RowCells&&) = default;
  RowCells(std::initializer_list<CellValue> cells) {
    for (const auto& cell : cells) push_back(cell);
  }

  // Adds a cell after the last column; an Empty one only widens the row.
  void push_back(CellValue cell);
  // Sets column `col`, which lies past every column given before; the row reaches up to it.
  // `shared`: as Present::shared.
  void set(uint32_t col, CellValue cell, uint32_t shared = Present::kNotShared);
  // The same from the parts of a value; a row used again keeps its texts' room, so a sheet read
  // row by row makes no text anew.
  void set(uint32_t col, CellValue::Kind kind, double number, std::string_view text,
           uint32_t shared = Present::kNotShared);
  void clear() {
    used_ = 0;
    width_ = 0;
  }

  // Columns from the first up to the last one given.
  size_t size() const { return width_; }
  bool empty() const { return width_ == 0; }
  // The cell of column `col`; Empty when it holds no value or lies past the row's end.
  const CellValue& operator[](size_t col) const;
  const CellValue& front() const { return (*this)[0]; }
  // The cells that hold a value, left to right.
  std::span<const Present> present() const { return {present_.data(), used_}; }

  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, width_, used_}; }

  bool operator==(const RowCells& other) const {
    return width_ == other.width_ &&
           std::equal(present().begin(), present().end(), other.present().begin(), other.present().end());
  }

 private:
  Present& next_slot();

  std::vector<Present> present_;  // the first used_ are the row's; the rest keep their room
  size_t used_ = 0;
  size_t width_ = 0;
};

// A number in its shortest decimal form, without exponent and without a fraction of zero:
// 79001234567 -> "79001234567", 5 -> "5", 1.5 -> "1.5", 1e-7 -> "0.0000001".
std::string format_cell_number(double value);

// A cell as text, trimmed of white space at both ends: text as it is, a number by
// format_cell_number, a boolean as "true" or "false", an error by its code, empty as "".
std::string cell_to_string(const CellValue& cell);

// A rectangle of cells, 0-based and inclusive.
struct CellRange {
  uint32_t first_row = 0;
  uint32_t first_col = 0;
  uint32_t last_row = 0;
  uint32_t last_col = 0;

  bool operator==(const CellRange&) const = default;
};

// One worksheet, kept sparse: only the cells that hold a value, their texts in text stores.
class XlsxSheet {
 public:
  // A cell holding a value as the reader keeps it: a text or error code is a number into one
  // of the text stores.
  struct Cell {
    union {
      double number = 0;  // Number; 1 or 0 for Boolean
      uint32_t text;      // Text, Error
    };
    uint32_t row = 0;  // 0-based
    uint16_t col = 0;  // 0-based
    CellValue::Kind kind = CellValue::Kind::Empty;
    bool shared = false;  // text among the shared strings, else among the sheet's own
  };
  // A sheet's cells: many and filled once, so in blocks of their own (core/big_block.h).
  using Cells = std::vector<Cell, BigBlockAllocator<Cell>>;

  XlsxSheet() = default;

  const std::string& name() const { return name_; }
  // From the first to the last row and column that hold a value; none for an empty sheet.
  const std::optional<CellRange>& used_range() const { return range_; }
  // Number of rows that hold a value.
  size_t value_row_count() const { return row_starts_.size(); }

  // Calls `fn` for every row of the used range that holds a value, top to bottom, with the
  // row's offset from the range's first row and its cells from the range's first column up
  // to its last value (missing cells are Empty). Rows without values give nothing, so a
  // stray far-away cell costs one short list, not a rectangle. The cells are valid during
  // the call only.
  void for_each_row(const std::function<void(uint32_t offset, const RowCells& cells)>& fn) const;

  // Every row of the used range that holds a value, as for_each_row gives them.
  std::vector<RowCells> range_rows() const;

 private:
  friend class XlsxWorkbook;

  XlsxSheet(std::string name, Cells cells, TextStore own, std::shared_ptr<const TextStore> shared);
  std::string_view text_of(const Cell& cell) const;

  std::string name_;
  Cells cells_;
  std::vector<size_t, BigBlockAllocator<size_t>> row_starts_;  // index into cells_ of each row's first cell
  std::optional<CellRange> range_;
  TextStore own_texts_;
  std::shared_ptr<const TextStore> shared_texts_;
};

struct XlsxSheetRef {
  std::string name;
  std::string part;  // zip entry of the sheet's XML, e.g. "xl/worksheets/sheet1.xml"
};

class XlsxWorkbook {
 public:
  // Reads the file and the workbook's structure. The file name's extension is not looked at.
  static Result<XlsxWorkbook> open(const std::filesystem::path& path, const XlsxLimits& limits = {});
  static Result<XlsxWorkbook> open_bytes(std::string bytes, const XlsxLimits& limits = {});

  // The worksheets in workbook order (chart sheets and other kinds left out).
  const std::vector<XlsxSheetRef>& worksheets() const { return worksheets_; }
  const XlsxSheetRef* first_worksheet() const { return worksheets_.empty() ? nullptr : &worksheets_.front(); }

  // Reads the cells of one worksheet.
  Result<XlsxSheet> read_sheet(const XlsxSheetRef& sheet) const;

  // The rows of one worksheet as read_sheet(sheet)->for_each_row gives them, each made as it
  // is read, so the sheet's cells are never held: `start` first hears how many rows hold a
  // value. The sheet is read twice (the used range's first column is known only at its end).
  Status stream_rows(const XlsxSheetRef& sheet, const std::function<void(size_t rows)>& start,
                     const std::function<void(uint32_t offset, const RowCells& cells)>& fn) const;

  // The shared strings, numbered as RowCells::Present::shared numbers them, taken out of the
  // workbook (copied only when a sheet read from it still holds them).
  TextStore take_shared_strings() &&;

 private:
  XlsxWorkbook(ZipInMemory zip) : zip_(std::move(zip)) {}

  ZipInMemory zip_;
  std::vector<XlsxSheetRef> worksheets_;
  std::shared_ptr<const TextStore> shared_strings_;
  bool date1904_ = false;
};

}  // namespace ostrel::core
