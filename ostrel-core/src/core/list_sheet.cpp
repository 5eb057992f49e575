#include "core/list_sheet.h"

#include <fmt/format.h>

#include "core/context_texts.h"
#include "core/fs_path.h"

namespace ostrel::core {

Result<XlsxSheet> open_list_sheet(const std::filesystem::path& path) {
  auto book = XlsxWorkbook::open(path);
  if (!book.ok()) return std::move(book).error().context(fmt::format(ctx::kXlsx, path_display(path)));
  const XlsxSheetRef* first = book->first_worksheet();
  if (!first) return make_error("лист не найден");
  auto sheet = book->read_sheet(*first);
  if (!sheet.ok()) return unreadable_sheet(std::move(sheet).error());
  return sheet;
}

Error unreadable_sheet(Error cause) {
  if (cause.cause() == kSheetTooManyRows) {
    return std::move(cause).context(
        fmt::format("диапазон: {} — разделите список на несколько файлов", kSheetTooManyRows));
  }
  return std::move(cause).context("диапазон");
}

}  // namespace ostrel::core
