/*
 * Opens a workbook and checks that it has a worksheet, then either reads the first sheet whole or
 * streams its rows. Both paths put a read failure under the same range context through
 * unreadable_sheet.
 */
#include "core/list_sheet.h"

#include <fmt/format.h>

#include "core/context_texts.h"
#include "core/fs_path.h"

namespace ostrel::core {
namespace {

// A workbook with at least one worksheet, its errors told as open_first_sheet tells them.
Result<XlsxWorkbook> open_book(const std::filesystem::path& path, const char* book_context, const char* no_sheet) {
  auto book = XlsxWorkbook::open(path);
  // book_context is a runtime format with one placeholder, filled with the displayed path.
  if (!book.ok()) return std::move(book).error().context(fmt::format(fmt::runtime(book_context), path_display(path)));
  if (!book->first_worksheet()) return make_error(no_sheet);
  return book;
}

}  // namespace

Result<XlsxSheet> open_first_sheet(const std::filesystem::path& path, const char* book_context, const char* no_sheet) {
  OSTREL_TRY(XlsxWorkbook book, open_book(path, book_context, no_sheet));
  auto sheet = book.read_sheet(*book.first_worksheet());
  if (!sheet.ok()) return unreadable_sheet(std::move(sheet).error());
  return sheet;
}

Status stream_list_sheet(const std::filesystem::path& path, const std::function<void(size_t rows)>& start,
                         const std::function<void(uint32_t offset, const RowCells& cells)>& fn,
                         TextStore* shared_strings) {
  OSTREL_TRY(XlsxWorkbook book, open_book(path, ctx::kXlsx, "лист не найден"));
  if (Status read = book.stream_rows(*book.first_worksheet(), start, fn); !read.ok()) {
    return unreadable_sheet(std::move(read).error());
  }
  // The shared strings are taken only after every row streamed without error; the workbook is not
  // used after this move.
  if (shared_strings) *shared_strings = std::move(book).take_shared_strings();
  return {};
}

Error unreadable_sheet(Error cause) {
  // Only the too-many-rows cause gets the advice to split the list; any other cause is wrapped in
  // the plain range context.
  if (cause.cause() == kSheetTooManyRows) {
    return std::move(cause).context(
        fmt::format("диапазон: {} — разделите список на несколько файлов", kSheetTooManyRows));
  }
  return std::move(cause).context("диапазон");
}

}  // namespace ostrel::core
