#include "core/import.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/allocation_guard.h"
#include "core/context_texts.h"
#include "core/exclusion_text.h"
#include "core/file_io.h"
#include "core/file_kind.h"
#include "core/fs_path.h"
#include "core/list_sheet.h"
#include "core/phone.h"
#include "core/recipients_in_text.h"
#include "core/text_charset.h"
#include "core/text_lines.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

// Why a file that exists or not could not be opened, in a user's words.
std::string why_not_opened(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return "такого файла нет — его переместили, переименовали или удалили; выберите файл исключений заново";
  if (std::filesystem::is_directory(status)) return "это папка, а не файл; выберите в ней файл исключений";
  return "нет доступа — файл открыт в другой программе или нет прав на его чтение";
}

// Sorts in byte order and drops repeats.
void sort_unique(std::vector<std::string>& numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

// The longest piece of a line kept to show which line gave no number.
constexpr size_t kShownChars = 60;

// Adds what one line or cell of a phone list gives, at `at` (its line or row).
void read_piece(std::string_view piece, size_t at, bool full_number_mode, bool user_names, PhoneListRead& out) {
  TextRecipients found = find_recipients(piece, full_number_mode, user_names, true);
  bool listed = false;
  for (FoundRecipient& f : found.found) {
    if (f.reading != Reading::Listed) continue;
    out.numbers.push_back(std::move(f.identity));
    listed = true;
  }
  if (found.exponent) {
    if (out.exponents++ == 0) {
      out.first_exponent = std::move(*found.exponent);
      out.first_exponent_at = at;
    }
  } else if (!listed && found.unread_digits && out.unread++ == 0) {
    out.first_unread = first_chars(trim_unicode(piece), kShownChars);
    out.first_unread_at = at;
  }
}

// The numbers of a list read, without what could not be read.
Result<std::vector<std::string>> numbers_of(Result<PhoneListRead> read) {
  if (!read.ok()) return std::move(read).error();
  return std::move(read->numbers);
}

}  // namespace

Result<PhoneListRead> read_phone_list_txt(const std::filesystem::path& path, bool full_number_mode, bool user_names) {
  return guard_allocation(path, [&]() -> Result<PhoneListRead> {
    auto bytes = read_file_bytes(path);
    if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kOpen, path_display(path)));

    const std::string_view text = strip_utf8_bom(*bytes);
    PhoneListRead out;
    bool after_cr = false;
    out.numbers.reserve(count_line_ends(text, after_cr) + 1);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
      if (!is_valid_utf8(line)) return make_error(fmt::format("строка {}: {}", lines.line_number(), kNotUtf8));
      read_piece(line, lines.line_number(), full_number_mode, user_names, out);
    }
    sort_unique(out.numbers);
    return out;
  });
}

Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode) {
  return numbers_of(read_phone_list_txt(path, full_number_mode));
}

Result<Exclusions> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode, bool user_names) {
  return guard_allocation(path, [&]() -> Result<Exclusions> {
    auto bytes = read_file_bytes(path);
    if (!bytes.ok())
      return std::move(bytes).error().context(
          fmt::format("Файл исключений {} не открывается: {}", path_display(path), why_not_opened(path)));
    const std::string name = path_display(path.filename());
    if (const auto kind = binary_file_kind(*bytes))
      return make_error(fmt::format("Файл исключений {} — {}, а не текст: {}", name, *kind,
                                    is_spreadsheet_kind(*kind)
                                        ? "откройте его в программе, где он сделан, сохраните как «Текст (с "
                                          "разделителями табуляции)» или «CSV» и выберите сохранённый файл"
                                        : "выберите текстовый файл со списком номеров (.txt или .csv)"));
    // Excel saves a sheet as "Unicode text" (UTF-16) or as tab-delimited text in the system's
    // code page: a list of refusals is read whatever it was saved as.
    std::string decoded;
    if (bytes->starts_with("\xFF\xFE") || bytes->starts_with("\xFE\xFF")) {
      OSTREL_TRY(decoded, decode_to_utf8(*bytes, "utf-16"));
    } else if (!is_valid_utf8(*bytes)) {
      OSTREL_TRY(decoded, decode_to_utf8(*bytes, "windows-1251"));
    } else {
      decoded = std::move(bytes).value();
    }

    auto read = read_exclusions_text(strip_utf8_bom(decoded), full_number_mode, user_names);
    if (!read.ok()) {
      const std::string inner = read.error().display();
      return std::move(read).context(fmt::format("В файле исключений {} {}", name, inner));
    }
    return read;
  });
}

Result<PhoneListRead> read_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode, bool user_names) {
  return guard_allocation(path, [&]() -> Result<PhoneListRead> {
    PhoneListRead out;
    // Rows become numbers as they are read: the sheet's cells are never held beside the list.
    OSTREL_TRY_STATUS(stream_list_sheet(
        path, [&](size_t rows) { out.numbers.reserve(rows); },
        [&](uint32_t offset, const RowCells& cells) {
          if (cells.empty()) return;
          read_piece(cell_to_string(cells.front()), offset + 1, full_number_mode, user_names, out);
        }));
    sort_unique(out.numbers);
    return out;
  });
}

Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode) {
  return numbers_of(read_phones_from_xlsx(path, full_number_mode));
}

}  // namespace ostrel::core
