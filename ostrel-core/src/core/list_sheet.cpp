#include "core/list_sheet.h"

#include <fmt/format.h>

#include "core/context_texts.h"
#include "core/fs_path.h"

namespace ostrel::core {
namespace {
constexpr const char* kListNoSheet = "лист не найден";
}  // namespace

Result<XlsxSheet> open_first_sheet(const std::filesystem::path& path, const char* book_context, const char* no_sheet) {
  auto book = XlsxWorkbook::open(path);
  if (!book.ok()) return std::move(book).error().context(fmt::format(fmt::runtime(book_context), path_display(path)));
  const XlsxSheetRef* first = book->first_worksheet();
  if (!first) return make_error(no_sheet);
  auto sheet = book->read_sheet(*first);
  if (!sheet.ok()) return unreadable_sheet(std::move(sheet).error());
  return sheet;
}

Result<XlsxSheet> open_list_sheet(const std::filesystem::path& path) {
  return open_first_sheet(path, ctx::kXlsx, kListNoSheet);
}

Status stream_list_sheet(const std::filesystem::path& path, const std::function<void(size_t rows)>& start,
                         const std::function<void(uint32_t offset, const RowCells& cells)>& fn) {
  auto book = XlsxWorkbook::open(path);
  if (!book.ok()) return std::move(book).error().context(fmt::format(fmt::runtime(ctx::kXlsx), path_display(path)));
  const XlsxSheetRef* first = book->first_worksheet();
  if (!first) return make_error(kListNoSheet);
  if (Status read = book->stream_rows(*first, start, fn); !read.ok()) return unreadable_sheet(std::move(read).error());
  return {};
}

Error unreadable_sheet(Error cause) {
  if (cause.cause() == kSheetTooManyRows) {
    return std::move(cause).context(
        fmt::format("диапазон: {} — разделите список на несколько файлов", kSheetTooManyRows));
  }
  return std::move(cause).context("диапазон");
}

}  // namespace ostrel::core
