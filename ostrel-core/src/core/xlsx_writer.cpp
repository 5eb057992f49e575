/*
 * Writes .xlsx tables through libxlsxwriter. create() picks the target and a temporary path beside
 * it, then sets up one worksheet and a bold format. The write_ calls fill cells, each text first
 * passed through fit_cell_text. save() closes the workbook, which writes it to the temporary path,
 * then replaces the target with that file. write_text_table drives one writer through a header and
 * rows of text.
 */
#include "core/xlsx_writer.h"

#include <xlsxwriter.h>

#include <system_error>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/platform/replace_file.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

// Wraps a libxlsxwriter error code in an Error that carries the library's own message.
Error lxw_failure(lxw_error err) { return make_error(lxw_strerror(err)); }

}  // namespace

std::string fit_cell_text(std::string_view text) {
  std::string valid = is_valid_utf8(text) ? std::string(text) : to_utf8_lossy(text);
  // Each UTF-16 unit takes at least one UTF-8 byte, so a text within the limit in bytes is also
  // within it in units.
  if (valid.size() <= kXlsxMaxCellChars) return valid;  // bytes >= UTF-16 units
  size_t units = 0;
  size_t i = 0;
  while (i < valid.size()) {
    size_t next = i;
    const char32_t cp = decode_next(valid, next);
    // Code points from U+10000 take a surrogate pair. For example, with 32766 units counted, a
    // following emoji would make 32768, so the cut falls before it.
    const size_t width = cp >= 0x10000 ? 2 : 1;
    if (units + width > kXlsxMaxCellChars) break;
    units += width;
    i = next;
  }
  valid.resize(i);
  return valid;
}

struct XlsxTableWriter::State {
  std::filesystem::path path;
  std::filesystem::path temp;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;

  // save() clears workbook after closing it, so this frees the library's workbook only when it was
  // never saved.
  ~State() {
    if (workbook) lxw_workbook_free(workbook);
  }
};

XlsxTableWriter::XlsxTableWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
XlsxTableWriter::XlsxTableWriter(XlsxTableWriter&&) noexcept = default;
XlsxTableWriter& XlsxTableWriter::operator=(XlsxTableWriter&&) noexcept = default;
XlsxTableWriter::~XlsxTableWriter() = default;

Result<XlsxTableWriter> XlsxTableWriter::create(const std::filesystem::path& path) {
  auto state = std::make_unique<State>();
  OSTREL_TRY(state->path, write_target(path));
  state->temp = temp_path_beside(state->path);
  state->workbook = workbook_new(path_to_utf8(state->temp).c_str());
  if (!state->workbook) return make_error(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  state->sheet = workbook_add_worksheet(state->workbook, nullptr);
  state->bold = workbook_add_format(state->workbook);
  // An early return leaves the workbook to ~State to free.
  if (!state->sheet || !state->bold) return make_error(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  format_set_bold(state->bold);
  return XlsxTableWriter(std::move(state));
}

Status XlsxTableWriter::write_header(const std::vector<std::string_view>& cells) {
  for (size_t col = 0; col < cells.size(); ++col) {
    const lxw_error err = worksheet_write_string(state_->sheet, 0, static_cast<lxw_col_t>(col),
                                                 fit_cell_text(cells[col]).c_str(), state_->bold);
    if (err != LXW_NO_ERROR) return lxw_failure(err);
  }
  return {};
}

Status XlsxTableWriter::write_text(uint32_t row, uint16_t col, std::string_view text) {
  const lxw_error err = worksheet_write_string(state_->sheet, row, col, fit_cell_text(text).c_str(), nullptr);
  if (err != LXW_NO_ERROR) return lxw_failure(err);
  return {};
}

Status XlsxTableWriter::write_number(uint32_t row, uint16_t col, double value) {
  const lxw_error err = worksheet_write_number(state_->sheet, row, col, value, nullptr);
  if (err != LXW_NO_ERROR) return lxw_failure(err);
  return {};
}

Status XlsxTableWriter::set_column_width(uint16_t col, double width) {
  const lxw_error err = worksheet_set_column(state_->sheet, col, col, width, nullptr);
  if (err != LXW_NO_ERROR) return lxw_failure(err);
  return {};
}

Status XlsxTableWriter::save() {
  if (!state_ || !state_->workbook) return make_error("книга уже сохранена");
  const lxw_error err = workbook_close(state_->workbook);  // frees the workbook in any case
  // Cleared so that ~State does not free the workbook again and a second save() fails at the check
  // above.
  state_->workbook = nullptr;
  std::error_code ec;
  if (err != LXW_NO_ERROR) {
    std::filesystem::remove(state_->temp, ec);
    return lxw_failure(err);
  }
  // On failure only the temporary file is removed here.
  Status moved = platform::replace_file(state_->temp, state_->path);
  if (!moved.ok()) std::filesystem::remove(state_->temp, ec);
  return moved;
}

Status write_text_table(const std::filesystem::path& path, const std::vector<std::string_view>& header, size_t rows,
                        const std::function<std::vector<std::string_view>(size_t)>& cells) {
  OSTREL_TRY(XlsxTableWriter book, XlsxTableWriter::create(path));
  OSTREL_TRY_STATUS(book.write_header(header));
  for (size_t i = 0; i < rows; ++i) {
    const std::vector<std::string_view> row = cells(i);
    for (size_t col = 0; col < row.size(); ++col)
      OSTREL_TRY_STATUS(book.write_text(static_cast<uint32_t>(i + 1), static_cast<uint16_t>(col), row[col]));
  }
  return book.save();
}

}  // namespace ostrel::core
