/*
 * Reads template workbooks row by row into broadcast or wait-for-reply rows, and fills the
 * placeholders of their texts. Both loaders share load_phone_rows, which turns column A into a
 * phone and hands each row to a maker; the makers fill {{N}}, _name_ and _city_ through
 * fill_placeholders under kMaxFilledMessageBytes, and skip_row records overlong rows. E-mail texts
 * go through fill_named, either plain or with values escaped by append_escaped. The pause and wait
 * columns are parsed by parse_pause_secs and parse_reply_wait_secs, and write_example builds the
 * two sample workbooks.
 */
#include "core/template.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/allocation_guard.h"
#include "core/byte_size_text.h"
#include "core/context_texts.h"
#include "core/decimal_text.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/list_sheet.h"
#include "core/phone.h"
#include "core/unicode_text.h"
#include "core/xlsx_writer.h"

namespace ostrel::core {
namespace {

// Digits with one optional leading "+", as an unsigned 64-bit number.
std::optional<uint64_t> parse_unsigned(std::string_view text) { return parse_unsigned_decimal<uint64_t>(text); }

// Every `what` in `text` replaced by `with`, left to right; nothing when the result would be
// longer than `max_bytes`.
std::optional<std::string> replace_all(const std::string& text, std::string_view what, const std::string& with,
                                       size_t max_bytes) {
  // Counting the hits first gives the exact output size, so an over-limit result is refused before
  // anything is allocated; matches never overlap because each search resumes past the previous
  // hit.
  size_t hits = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++hits;
  if (hits == 0) return text;
  const size_t kept = text.size() - hits * what.size();
  // The test divides rather than multiplies, so hits * with.size() cannot wrap. For example,
  // "a_name_b" with "Ivan" and a limit of 5: one hit, kept 2, (5 - 2) / 4 = 0 < 1, so nothing is
  // returned, because the result would be 6 bytes.
  if (kept > max_bytes || (with.size() != 0 && hits > (max_bytes - kept) / with.size())) return std::nullopt;
  std::string out;
  out.reserve(kept + hits * with.size());
  size_t pos = 0;
  for (size_t hit; (hit = text.find(what, pos)) != std::string::npos; pos = hit + what.size()) {
    out.append(text, pos, hit - pos);
    out += with;
  }
  out.append(text, pos);
  return out;
}

// The first worksheet of a template workbook, with the loaders' error texts.
Result<XlsxSheet> open_template_sheet(const std::filesystem::path& path) {
  return open_first_sheet(path, ctx::kTemplate, "лист");
}

void skip_row(const XlsxSheet& sheet, uint32_t offset, std::vector<SkippedTemplateRow>* skipped) {
  if (!skipped) return;
  // The reported row is the used range's first row plus the offset within the range, plus one so
  // that it counts from 1.
  const uint32_t row = sheet.used_range()->first_row + offset + 1;
  skipped->push_back({row, fmt::format("Строка {} шаблона пропущена: после подстановки сообщение длиннее {}", row,
                                       byte_size_text(kMaxFilledMessageBytes))});
}

struct ExampleWorkbook {
  std::vector<std::string_view> header;
  std::vector<std::vector<std::string_view>> rows;  // column C is written as a number
  std::vector<double> widths;
};

Status write_example(const std::filesystem::path& path, const ExampleWorkbook& example) {
  if (path.has_parent_path()) OSTREL_TRY_STATUS(make_directories(path.parent_path()));
  OSTREL_TRY(XlsxTableWriter book, XlsxTableWriter::create(path));
  OSTREL_TRY_STATUS(book.write_header(example.header));
  for (size_t r = 0; r < example.rows.size(); ++r) {
    const auto& cells = example.rows[r];
    for (size_t c = 0; c < cells.size(); ++c) {
      const auto row = static_cast<uint32_t>(r + 1);
      const auto col = static_cast<uint16_t>(c);
      // Column index 2 is the pause or wait column, written as a number cell; a text that
      // from_chars cannot read leaves the 0 the number starts from.
      if (c == 2) {
        double number = 0;
        std::from_chars(cells[c].data(), cells[c].data() + cells[c].size(), number);
        OSTREL_TRY_STATUS(book.write_number(row, col, number));
      } else {
        OSTREL_TRY_STATUS(book.write_text(row, col, cells[c]));
      }
    }
  }
  for (size_t c = 0; c < example.widths.size(); ++c) {
    OSTREL_TRY_STATUS(book.set_column_width(static_cast<uint16_t>(c), example.widths[c]));
  }
  return book.save();
}

}  // namespace

std::string cell_string(const RowCells& row, size_t col) {
  return col < row.size() ? cell_to_string(row[col]) : std::string();
}

std::optional<std::string> fill_placeholders(std::string_view text, const RowCells& row, size_t max_bytes) {
  // The text after the scan position is always the rest of `text`, so the output is built
  // by appending, never searched again where a cell was inserted.
  std::string out;
  size_t scan = 0;
  for (;;) {
    const size_t open = text.find("{{", scan);
    if (open == std::string_view::npos) break;
    const size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    // The inside is trimmed, so "{{ 4 }}" reads as 4; a non-number such as "{{x}}" stops the loop
    // and leaves it and everything after it unfilled.
    const auto n = parse_unsigned(trim_unicode(text.substr(open + 2, close - open - 2)));
    if (!n) break;  // the rest of the text stays as written
    // Placeholders count columns from 1, so {{4}} reads index 3 (column D); {{0}} is mapped to
    // index 0 so it cannot underflow. A column past the row's end gives an empty text.
    const std::string value = cell_string(row, *n == 0 ? 0 : static_cast<size_t>(*n - 1));
    // Each step checks the size it would reach before appending, so no string longer than
    // max_bytes is ever built.
    if (out.size() + (open - scan) + value.size() > max_bytes) return std::nullopt;
    out.append(text, scan, open - scan);
    out += value;
    scan = close + 2;
  }
  if (out.size() + (text.size() - scan) > max_bytes) return std::nullopt;
  out.append(text, scan);
  // The name and city replacements run over the already filled text, each with the same limit, so
  // a value placed by {{N}} that holds "_name_" is replaced as well.
  auto named = replace_all(out, "_name_", cell_string(row, 3), max_bytes);
  if (!named) return std::nullopt;
  return replace_all(*named, "_city_", cell_string(row, 4), max_bytes);
}

std::string apply_placeholders(std::string_view text, const RowCells& row) {
  // With the largest size_t as the limit, no size test can fail for a string that fits in memory,
  // so the optional holds a value.
  return *fill_placeholders(text, row, std::numeric_limits<size_t>::max());
}

namespace {

// Fills the named placeholders, each inserted value passed through `put`.
template <class Put>
std::string fill_named(std::string_view text, std::string_view email, const RecipientFields& values, Put put) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "{{") == 0) {
      const size_t close = text.find("}}", i + 2);
      if (close != std::string_view::npos) {
        // Keys are trimmed and lowered, so "{{ Name }}" and "{{name}}" look up the same field;
        // "email" is checked first and means the address whatever the fields hold.
        const std::string key = to_lower_unicode(trim_unicode(text.substr(i + 2, close - i - 2)));
        if (key == "email") {
          put(out, email);
        } else if (const auto value = values.find(key)) {
          put(out, *value);
        } else {
          for (const auto& [name, value] : values) {
            if (to_lower_unicode(trim_unicode(name)) == key) {
              put(out, value);
              break;
            }
          }
        }
        i = close + 2;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

void append_escaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
}

}  // namespace

std::string apply_named_placeholders(std::string_view text, std::string_view email, const RecipientFields& values) {
  return fill_named(text, email, values, [](std::string& out, std::string_view value) { out += value; });
}

std::string apply_named_placeholders_html(std::string_view text, std::string_view email,
                                          const RecipientFields& values) {
  // Only the inserted values are escaped; the template text, which may be markup, passes through
  // unchanged.
  return fill_named(text, email, values, append_escaped);
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

uint64_t parse_pause_secs(std::string_view text) { return parse_unsigned(text).value_or(0); }

uint64_t parse_reply_wait_secs(std::string_view text) {
  // A comma becomes a point first, so "1,5" reads as 1.5 minutes, that is 90 seconds.
  std::string s(text);
  for (char& ch : s) {
    if (ch == ',') ch = '.';
  }
  // An optional sign, digits with an optional point, an optional exponent: nothing else.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t mantissa_start = i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // The mantissa needs at least one digit on one side of the point: "." and "+" give 0, while ".5"
  // and "5." pass this check.
  if (digits == 0) return 0;
  const size_t mantissa_end = i;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    const bool negative_exp = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exp_digits = j;
    // Exponent digits are capped at 1000000 as they are read, so a long exponent cannot overflow
    // long; a cap this far beyond a double's range still gives the same answer below.
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) exponent = std::min(exponent * 10 + (s[j] - '0'), 1000000L);
    if (j == exp_digits) return 0;
    if (negative_exp) exponent = -exponent;
    i = j;
  }
  // Anything left over, such as a unit or a second number, makes the whole value unreadable.
  if (i != s.size()) return 0;
  if (s[0] == '-') return 0;  // negative (or minus zero) waits are no wait
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  double minutes = 0;
  const auto r = std::from_chars(begin, s.data() + s.size(), minutes);
  if (r.ec == std::errc::result_out_of_range) {
    // Past the range of a double: too large to hold or too small to matter, as the decimal
    // exponent of the mantissa's leading digit tells.
    const std::string_view mantissa = std::string_view(s).substr(mantissa_start, mantissa_end - mantissa_start);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    // lead is the power of ten of the first nonzero digit. "123.4e400" has lead 2, and 2 + 400 ≥ 0
    // gives the largest value; "0.001e-400" has lead -3, the sum is negative and the wait is 0. An
    // all-zero mantissa gives 0 whatever its exponent.
    const long lead = first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
    return lead + exponent >= 0 ? std::numeric_limits<uint64_t>::max() : 0;
  }
  if (r.ec != std::errc() || std::isnan(minutes)) return 0;
  // std::round moves halves away from zero; 0.01 minutes is about 0.6 seconds and becomes 1.
  const double secs = std::round(std::max(minutes, 0.0) * 60.0);
  // The bound is the first whole number past uint64_t's range; anything at or above it saturates
  // instead of being converted out of range.
  if (secs >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(secs);
}

namespace {

// The rows of a template workbook, in sheet order: a row whose column A is empty or no phone
// number is passed over; `make_row(phone, cells)` makes the others, none when a text is over the
// limit after its placeholders are filled, and that row is skipped and listed.
template <class Row, class MakeRow>
Result<std::vector<Row>> load_phone_rows(const std::filesystem::path& path, bool full_number_mode,
                                         std::vector<SkippedTemplateRow>* skipped, MakeRow make_row) {
  return guard_allocation(path, [&]() -> Result<std::vector<Row>> {
    OSTREL_TRY(XlsxSheet sheet, open_template_sheet(path));
    std::vector<Row> rows;
    sheet.for_each_row([&](uint32_t offset, const RowCells& cells) {
      const std::string a = cell_string(cells, 0);
      // An empty column A, or one that normalize_phone rejects, skips the row silently, with no
      // entry in skipped.
      if (a.empty()) return;
      auto phone = normalize_phone(a, full_number_mode);
      if (!phone) return;
      std::optional<Row> row = make_row(std::move(*phone), cells);
      // Only rows refused by make_row are reported, and only when the caller passed a list.
      if (!row) return skip_row(sheet, offset, skipped);
      rows.push_back(std::move(*row));
    });
    return rows;
  });
}

}  // namespace

Result<std::vector<TemplateRow>> load_template_rows(const std::filesystem::path& path, bool full_number_mode,
                                                    std::vector<SkippedTemplateRow>* skipped) {
  return load_phone_rows<TemplateRow>(
      path, full_number_mode, skipped, [](std::string phone, const RowCells& cells) -> std::optional<TemplateRow> {
        auto message = fill_placeholders(cell_string(cells, 1), cells, kMaxFilledMessageBytes);
        if (!message) return std::nullopt;
        return TemplateRow{std::move(phone), std::move(*message), parse_pause_secs(cell_string(cells, 2))};
      });
}

Result<std::vector<WaitReplyRow>> load_wait_reply_template(const std::filesystem::path& path, bool full_number_mode,
                                                           std::vector<SkippedTemplateRow>* skipped) {
  return load_phone_rows<WaitReplyRow>(
      path, full_number_mode, skipped, [](std::string phone, const RowCells& cells) -> std::optional<WaitReplyRow> {
        auto greeting = fill_placeholders(cell_string(cells, 1), cells, kMaxFilledMessageBytes);
        // The follow-up is filled only when the greeting fit, so either text going over the limit
        // skips the row.
        auto follow_up =
            greeting ? fill_placeholders(cell_string(cells, 3), cells, kMaxFilledMessageBytes) : std::nullopt;
        if (!follow_up) return std::nullopt;
        return WaitReplyRow{std::move(phone), std::move(*greeting), std::move(*follow_up),
                            parse_reply_wait_secs(cell_string(cells, 2))};
      });
}

Status write_example_template(const std::filesystem::path& path) {
  return write_example(
      path, {
                {"Телефон", "Сообщение", "Пауза, сек", "Имя"},
                {{"79001234567", "Здравствуйте, {{4}}! Спасибо, что выбрали нас. Ваш промокод: ЗОРВИК10", "0", "Иван"},
                 {"79007654321", "Привет, {{4}}! У нас для вас {скидка|специальное предложение} 🎁", "5", "Ольга"}},
                {16, 56, 12, 16},
            });
}

Status write_example_wait_template(const std::filesystem::path& path) {
  return write_example(path, {
                                 {"Телефон", "Приветствие", "Ожидание, мин", "Сообщение"},
                                 {{"79001234567", "Здравствуйте! Это компания ЗорвикКофе 👋", "10",
                                   "Спасибо, что откликнулись! Держите промокод на скидку 15%: ЗОРВИК15"},
                                  {"79007654321", "Привет! У нас для вас хорошая новость 🎉", "5",
                                   "Рады, что ответили! Подробности акции: https://zorvik-coffee.example/akciya"}},
                                 {16, 42, 14, 52},
                             });
}

}  // namespace ostrel::core
