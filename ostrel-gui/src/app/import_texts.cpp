/*
 * Turns import outcomes into user-facing Russian texts. Reader errors are classified by searching
 * every text in the error's chain for known cause phrases, after first checking that the file
 * exists. The other functions build journal lines for phone and address imports, with plural forms
 * chosen by count.
 */
#include "app/import_texts.h"

#include <array>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/fs_path.h"
#include "core/plural_word.h"

namespace ostrel::gui::app {
namespace {

// The reader's causes (innermost texts of its error) by what they mean to a user.
constexpr std::array kNotWorkbook = {std::string_view("не является архивом zip"), std::string_view("нет книги Excel"),
                                     std::string_view("в книге нет части")};
// Cause phrases that mean the file is a workbook but its contents could not be read.
constexpr std::array kDamaged = {
    std::string_view("повреждённый архив"),     std::string_view("ошибка XML"),
    std::string_view("не удалось распаковать"), std::string_view("неверная ссылка на ячейку"),
    std::string_view("нет общей строки"),       std::string_view("неверный номер строки")};

// True when any text in the error chain contains any of the given phrases as a substring.
template <size_t N>
bool says(const core::Error& error, const std::array<std::string_view, N>& causes) {
  for (const std::string& text : error.chain())
    for (const std::string_view cause : causes)
      if (text.find(cause) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string import_error_text(const core::Error& error, const std::filesystem::path& file) {
  const std::string name = core::path_display(file.filename());
  std::error_code ec;
  // Checked before any cause, so a missing file always reads as not found; an exists() error also
  // gives false and lands here.
  if (!std::filesystem::exists(file, ec)) return fmt::format("Файл «{}» не найден.", name);
  // The order decides overlaps: not-a-workbook wins over damaged, and damaged wins over a missing
  // sheet.
  if (says(error, kNotWorkbook))
    return fmt::format("Файл «{}» — не книга Excel. Откройте его в Excel и сохраните как книгу .xlsx.", name);
  if (says(error, kDamaged)) return fmt::format("Книга Excel «{}» повреждена — прочитать её не удалось.", name);
  if (says(error, std::array{std::string_view("лист не найден")}))
    return fmt::format("В книге Excel «{}» нет ни одного листа.", name);
  // Any unrecognised error keeps the reader's innermost cause text after the file name.
  return fmt::format("Не удалось прочитать файл «{}»: {}", name, error.cause());
}

// Phone lists speak of numbers and every other kind speaks of addresses.
std::string import_empty_text(ListKind kind, const std::filesystem::path& file) {
  const std::string name = core::path_display(file.filename());
  if (kind == ListKind::Phones)
    return fmt::format("В файле «{}» не найдено ни одного номера — список оставлен как был.", name);
  return fmt::format("В файле «{}» не найдено ни одного адреса — список оставлен как был.", name);
}

std::string phone_import_line(bool excel, size_t count) {
  return fmt::format("Импорт {}: {} номеров", excel ? "XLSX" : "TXT", count);
}

std::optional<std::string> phone_import_unread_line(bool excel, const core::PhoneListRead& read,
                                                    const std::filesystem::path& file) {
  // Nothing to report when both counters are zero.
  if (read.unread == 0 && read.exponents == 0) return std::nullopt;
  std::vector<std::string> parts;
  // The noun counts cells for a workbook and lines for a text file; the first unread position and
  // its text are quoted.
  if (read.unread != 0)
    parts.push_back(fmt::format("{} {} с цифрами, в которых не найден номер (первая — строка {}: «{}»)", read.unread,
                                excel ? core::plural_word(read.unread, "ячейка", "ячейки", "ячеек")
                                      : core::plural_word(read.unread, "строка", "строки", "строк"),
                                read.first_unread_at, read.first_unread));
  // The participle agrees with the count: 1 or 21 take "записанный", while 11, 2 or 5 take
  // "записанных".
  if (read.exponents != 0)
    parts.push_back(fmt::format(
        "{} {}, {} с экспонентой (первый — строка {}: {}): так Excel сокращает длинные числа, и цифры номера "
        "потеряны — отформатируйте столбец как текстовый или как числовой без экспоненты, сохраните файл ещё раз и "
        "импортируйте его снова",
        read.exponents, core::plural_word(read.exponents, "номер", "номера", "номеров"),
        read.exponents % 10 == 1 && read.exponents % 100 != 11 ? "записанный" : "записанных", read.first_exponent_at,
        read.first_exponent));
  // Both parts, when present, are joined by "; " in a single line naming the file.
  return fmt::format("Из файла {} не импортированы: {}.", core::path_display(file.filename()), fmt::join(parts, "; "));
}

// The skipped note is added only when some addresses were skipped, for example " (пропущено 3)".
std::string email_import_line(size_t count, size_t skipped) {
  std::string line = fmt::format("Импорт email: {} адрес.", count);
  if (skipped != 0) line += fmt::format(" (пропущено {})", skipped);
  return line;
}

}  // namespace ostrel::gui::app
