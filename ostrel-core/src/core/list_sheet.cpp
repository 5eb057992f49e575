#include "core/list_sheet.h"

#include <fmt/format.h>

#include "core/context_texts.h"
#include "core/fs_path.h"

namespace ostrel::core {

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
  return open_first_sheet(path, ctx::kXlsx, "лист не найден");
}

Error unreadable_sheet(Error cause) {
  if (cause.cause() == kSheetTooManyRows) {
    return std::move(cause).context(
        fmt::format("диапазон: {} — разделите список на несколько файлов", kSheetTooManyRows));
  }
  return std::move(cause).context("диапазон");
}

}  // namespace ostrel::core
