#include "core/exclusion_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "core/ascii.h"
#include "core/csv_reader.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/text_lines.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_'; }

// A user name as Telegram allows it: Latin letters, digits and "_", a letter first.
bool is_name(std::string_view name) {
  return !name.empty() && name.size() <= 32 && is_ascii_letter(name.front()) &&
         std::all_of(name.begin(), name.end(), is_name_char);
}

// What ends a word: white space and the separators of a saved sheet.
bool is_word_break(char32_t cp) {
  return is_unicode_white_space(cp) || cp == ',' || cp == ';' || cp == '"' || cp == '|';
}

// The words of a text, without the brackets and punctuation around them: "(@ivan_petrov)."
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < text.size();) {
    size_t next = i;
    if (is_word_break(decode_next(text, next))) {
      i = next;
      continue;
    }
    const size_t begin = i;
    while (i < text.size()) {
      next = i;
      if (is_word_break(decode_next(text, next))) break;
      i = next;
    }
    std::string_view word = text.substr(begin, i - begin);
    while (!word.empty() && std::string_view(".:!?)]>").find(word.back()) != std::string_view::npos)
      word.remove_suffix(1);
    while (!word.empty() && std::string_view("([<").find(word.front()) != std::string_view::npos) word.remove_prefix(1);
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The person a word names by its mark: a t.me/ link to a user or, with "+", to a number, as
// recipient_identity reads it; "@name".
std::optional<std::string> marked_person(std::string_view word, bool full_number_mode, bool user_names) {
  if (const auto linked = telegram_link_name(word)) {
    if (linked->starts_with('+')) return normalize_phone(*linked, full_number_mode);
    if (user_names && is_name(*linked)) return telegram_name_identity(word);
    return std::nullopt;
  }
  if (user_names && word.size() > 1 && word.front() == '@' && is_name(word.substr(1)))
    return telegram_name_identity(word);
  return std::nullopt;
}

// Adds the people of a piece of text: its numbers and marked names, and with `alone_is_name`
// the text itself when it is one word that is a user name.
void add_people(std::string_view text, bool full_number_mode, bool user_names, bool alone_is_name,
                std::vector<std::string>& out) {
  for (std::string& number : find_phones_in_line(text, full_number_mode)) out.push_back(std::move(number));
  const std::vector<std::string_view> words = words_of(text);
  for (std::string_view word : words) {
    if (auto person = marked_person(word, full_number_mode, user_names)) out.push_back(std::move(*person));
  }
  if (user_names && alone_is_name && words.size() == 1 && is_name(words.front()))
    out.push_back(*telegram_name_identity(words.front()));
}

// The recipient of the program's own per-send line "HH:MM:SS , recipient"; the line otherwise.
std::string_view entry_of(std::string_view line) {
  const std::string_view separator = " , ";
  if (line.size() < 8 + separator.size() || line.substr(8, separator.size()) != separator) return line;
  for (const size_t i : std::array<size_t, 6>{0, 1, 3, 4, 6, 7})
    if (!is_ascii_digit(line[i])) return line;
  if (line[2] != ':' || line[5] != ':') return line;
  return line.substr(8 + separator.size());
}

// A number a spreadsheet wrote with an exponent: one digit, maybe a fraction after "," or ".",
// "E" and an exponent of 9 to 15 ("7,9E+10", "7.90011E+10", "9E+09"): a phone's digits cut off.
std::optional<std::string> number_with_exponent(std::string_view text) {
  for (size_t e = 1; e + 1 < text.size(); ++e) {
    if (text[e] != 'E' && text[e] != 'e') continue;
    size_t m = e;  // the mantissa: digits, maybe a separator, one digit first
    while (m > 0 && is_ascii_digit(text[m - 1])) --m;
    if (m < e && m > 0 && (text[m - 1] == ',' || text[m - 1] == '.') && m >= 2 && is_ascii_digit(text[m - 2])) m -= 2;
    if (m == e || !is_ascii_digit(text[m]) || (m + 1 < e && is_ascii_digit(text[m + 1]))) continue;
    if (m > 0 && (is_ascii_alnum(text[m - 1]) || text[m - 1] == '.' || text[m - 1] == ',')) continue;
    size_t x = e + 1;
    if (x < text.size() && text[x] == '+') ++x;
    const size_t digits_from = x;
    unsigned exponent = 0;
    while (x < text.size() && is_ascii_digit(text[x]) && x - digits_from < 3)
      exponent = exponent * 10 + (text[x++] - '0');
    if (x == digits_from || (x < text.size() && is_ascii_alnum(text[x]))) continue;
    if (exponent >= 9 && exponent <= 15) return std::string(text.substr(m, x - m));
  }
  return std::nullopt;
}

// The error of such a number on `line`.
Error lost_number_error(size_t line, std::string_view written) {
  return make_error(fmt::format(
      "в строке {} номер записан как {}: так Excel сокращает длинные числа, и цифры номера потеряны. Отформатируйте "
      "этот столбец как текстовый или как числовой без экспоненты, сохраните файл ещё раз и выберите его снова",
      line, written));
}

// The words of a header, in lower case, without numbers ("Телефон 2" is "телефон").
std::vector<std::string> header_words(std::string_view header) {
  const std::string lower = to_lower_unicode(trim_unicode(header));
  std::vector<std::string> words;
  const auto is_word_char = [](char c) { return is_name_char(c) || static_cast<unsigned char>(c) >= 0x80; };
  for (size_t i = 0; i < lower.size();) {
    if (!is_word_char(lower[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < lower.size() && is_word_char(lower[i])) ++i;
    std::string word = lower.substr(begin, i - begin);
    if (!all_ascii_digits(word)) words.push_back(std::move(word));
  }
  return words;
}

struct WordList {
  std::span<const std::string_view> exact;
  std::span<const std::string_view> starts;
  bool has(const std::vector<std::string>& words) const {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
      return std::find(exact.begin(), exact.end(), w) != exact.end() ||
             std::any_of(starts.begin(), starts.end(), [&](std::string_view s) { return w.starts_with(s); });
    });
  }
};

// Headers of user names: "Telegram", "Username", "Ник", "Имя пользователя".
constexpr std::string_view kUserNameWordsExact[] = {"tg",    "тг",  "username", "user",  "nick",    "nickname",
                                                    "login", "ник", "никнейм",  "логин", "юзернейм"};
constexpr std::string_view kUserNameWordsStarts[] = {"telegram", "телеграм", "пользовател"};
constexpr WordList kUserNameWords{kUserNameWordsExact, kUserNameWordsStarts};
// Headers of phones: "Телефон 2", "Тел.", "Phone", "WhatsApp".
constexpr std::string_view kPhoneWordsExact[] = {"phone", "phones", "tel", "telephone", "mobile",
                                                 "cell",  "тел",    "моб", "whatsapp",  "viber"};
constexpr std::string_view kPhoneWordsStarts[] = {"телефон", "мобильн", "сотов",  "ватсап",
                                                  "вотсап",  "вацап",   "вайбер", "whatsapp"};
constexpr WordList kPhoneWords{kPhoneWordsExact, kPhoneWordsStarts};
// A phone that belongs to someone else than the customer.
constexpr std::string_view kColleagueWordsExact[] = {"отв", "сотр", "менедж"};
constexpr std::string_view kColleagueWordsStarts[] = {"менеджер", "сотрудник", "ответствен", "оператор",
                                                      "manager",  "employee",  "operator",   "responsible"};
constexpr WordList kColleagueWords{kColleagueWordsExact, kColleagueWordsStarts};
// Numbers that are not the customer's phone: tax and registration numbers, sums, dates and
// times, order, contract and record numbers.
constexpr std::string_view kOtherNumberWordsExact[] = {
    "инн",  "кпп",  "огрн", "огрнип", "окпо",     "бик",    "снилс", "inn",   "kpp",  "ogrn",
    "vat",  "tin",  "id",   "ид",     "sum",      "amount", "total", "price", "cost", "balance",
    "цена", "цены", "date", "time",   "datetime", "день",   "когда", "order", "чек"};
constexpr std::string_view kOtherNumberWordsStarts[] = {
    "паспорт",  "passport", "счет",  "счёт",   "account", "invoice",  "договор", "contract", "сумм",
    "стоимост", "оплат",    "итог",  "баланс", "долг",    "задолжен", "руб",     "дат",      "время",
    "времени",  "заказ",    "заявк", "запис",  "сделк",   "накладн",  "артикул", "квитанц"};
constexpr WordList kOtherNumberWords{kOtherNumberWordsExact, kOtherNumberWordsStarts};
// Other words headers use.
constexpr std::string_view kLabelWordsExact[] = {"имя",      "фио",     "номер",    "number",  "доп",       "name",
                                                 "email",    "mail",    "город",    "city",    "адрес",     "address",
                                                 "статус",   "status",  "note",     "comment", "company",   "client",
                                                 "customer", "contact", "contacts", "reason",  "отправлено"};
constexpr std::string_view kLabelWordsStarts[] = {
    "клиент",  "контакт",  "покупател", "заказчик", "назван", "наименован", "компани", "организац", "фирм",  "почт",
    "коммент", "примечан", "причин",    "дополнит", "основн", "рабоч",      "домашн",  "личн",      "фамил", "отчеств"};
constexpr WordList kLabelWords{kLabelWordsExact, kLabelWordsStarts};

enum class Column : uint8_t { Numbers, UserNames, Skipped };

// What a column gives by its header: a colleague's phone and other numbers nothing, user names
// names and numbers, any other column (phones, and headers nobody foresaw) numbers.
Column column_of(std::string_view header) {
  const std::vector<std::string> words = header_words(header);
  if (kColleagueWords.has(words)) return Column::Skipped;
  if (kUserNameWords.has(words)) return Column::UserNames;
  if (kPhoneWords.has(words)) return Column::Numbers;
  if (kOtherNumberWords.has(words)) return Column::Skipped;
  return Column::Numbers;
}

bool is_header_word_in(std::string_view cell) {
  const std::vector<std::string> words = header_words(cell);
  for (const WordList* list : {&kUserNameWords, &kPhoneWords, &kColleagueWords, &kOtherNumberWords, &kLabelWords})
    if (list->has(words)) return true;
  return false;
}

// A header row is short; a longer row is data.
constexpr size_t kMaxHeaderBytes = 4096;
constexpr size_t kMaxHeaderCellWords = 4;

// A cell a header may hold: empty, or a few words that are no sentence ("Клиенты, которые
// просили не писать (телефоны):") and name no one.
bool is_header_cell(const std::string& cell) {
  const std::string text = trim_unicode(cell);
  if (text.empty()) return true;
  const size_t words = words_of(text).size();
  if (words > kMaxHeaderCellWords || (words > 1 && text.back() == ':')) return false;
  return true;
}

// The cell with the digits after a tax or registration label ("ИНН 7701234567") put out of reach.
std::string without_labelled_numbers(std::string text) {
  static constexpr std::string_view kLabels[] = {"ИНН",  "Инн",  "инн",  "КПП", "Кпп", "кпп",  "ОГРНИП", "огрнип",
                                                 "ОГРН", "Огрн", "огрн", "БИК", "Бик", "бик",  "ОКПО",   "окпо",
                                                 "INN",  "Inn",  "inn",  "KPP", "kpp", "OGRN", "ogrn"};
  const auto is_letter_byte = [](unsigned char c) { return is_ascii_letter(static_cast<char>(c)) || c >= 0x80; };
  for (const std::string_view label : kLabels) {
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
      const size_t end = at + label.size();
      if (at > 0 && is_letter_byte(static_cast<unsigned char>(text[at - 1]))) continue;
      if (end < text.size() && is_letter_byte(static_cast<unsigned char>(text[end]))) continue;
      size_t d = end;
      while (d < text.size() && d - end < 4 && std::string_view(" :#-").find(text[d]) != std::string_view::npos) ++d;
      if (d + 1 < text.size() && text.compare(d, 3, "\xE2\x84\x96") == 0) d += 3;  // "№"
      while (d < text.size() && text[d] == ' ') ++d;
      while (d < text.size() && is_ascii_digit(text[d])) text[d++] = 'x';
    }
  }
  return text;
}

bool names_anyone(const std::vector<std::string>& cells, bool full_number_mode) {
  std::vector<std::string> named;
  for (const std::string& cell : cells) {
    if (number_with_exponent(cell)) return true;
    add_people(without_labelled_numbers(cell), full_number_mode, true, false, named);
    if (!named.empty()) return true;
  }
  return false;
}

size_t non_empty_cells(const std::vector<std::string>& cells) {
  return static_cast<size_t>(
      std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return !is_blank_unicode(c); }));
}

bool is_header_row(const std::vector<std::string>& cells, size_t min_cells) {
  size_t bytes = 0;
  for (const std::string& c : cells) bytes += c.size();
  return bytes <= kMaxHeaderBytes && non_empty_cells(cells) >= min_cells &&
         std::all_of(cells.begin(), cells.end(), is_header_cell) &&
         std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return is_header_word_in(c); });
}

struct Table {
  char separator = '\t';
  size_t header_records = 0;         // the records up to the header's last row
  std::vector<std::string> headers;  // by column
  std::vector<Column> kinds;         // by column; a column past them gives numbers
};

// The header of two rows: a cell of the upper row over cells of the lower one (a merged cell)
// stands before each of them.
std::vector<std::string> two_row_headers(const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
  std::vector<std::string> headers(std::max(upper.size(), lower.size()));
  std::string group;
  for (size_t c = 0; c < headers.size(); ++c) {
    const std::string up = c < upper.size() ? trim_unicode(upper[c]) : std::string();
    const std::string low = c < lower.size() ? trim_unicode(lower[c]) : std::string();
    if (!up.empty()) group = low.empty() ? std::string() : up;
    const std::string& top = up.empty() && !low.empty() ? group : up;
    headers[c] = top.empty() ? low : low.empty() ? top : top + " " + low;
  }
  return headers;
}

// Whether a row below a header row names the columns under its merged cells: a cell of it
// stands under an empty cell of the header row.
bool completes_groups(const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
  for (size_t c = 1; c < lower.size(); ++c)
    if (!is_blank_unicode(lower[c]) && (c >= upper.size() || is_blank_unicode(upper[c]))) return true;
  return false;
}

// The table a text is, when a header row stands among its first rows (title rows that name no
// one above it) with one of the separators; none otherwise.
std::optional<Table> find_table(std::string_view text, bool full_number_mode) {
  for (const char separator : {'\t', ';', ','}) {
    struct Row {
      std::vector<std::string> cells;
      size_t records;  // up to this one
    };
    std::vector<Row> rows;
    size_t records = 0;
    const Status read = read_csv_records_by_line(text, separator, [&](std::vector<std::string>& cells, size_t) {
      ++records;
      if (non_empty_cells(cells) == 0) return true;
      rows.push_back({std::move(cells), records});
      return rows.size() < kMaxTitleRows + 2;
    });
    if (!read.ok()) continue;
    for (size_t r = 0; r < rows.size() && r <= kMaxTitleRows; ++r) {
      if (names_anyone(rows[r].cells, full_number_mode)) break;
      if (rows[r].cells.size() < 2 || !is_header_row(rows[r].cells, 2)) continue;
      Table table;
      table.separator = separator;
      table.header_records = rows[r].records;
      if (r + 1 < rows.size() && completes_groups(rows[r].cells, rows[r + 1].cells) &&
          !names_anyone(rows[r + 1].cells, full_number_mode) && is_header_row(rows[r + 1].cells, 1)) {
        table.headers = two_row_headers(rows[r].cells, rows[r + 1].cells);
        table.header_records = rows[r + 1].records;
      } else {
        for (const std::string& cell : rows[r].cells) table.headers.push_back(trim_unicode(cell));
      }
      for (const std::string& header : table.headers) table.kinds.push_back(column_of(header));
      return table;
    }
  }
  return std::nullopt;
}

// Adds the people of one cell of a table: its numbers, marked names, and with `names` the cell
// itself when it is a user name.
void add_cell_people(const std::string& cell, bool full_number_mode, bool user_names, bool names,
                     std::vector<std::string>& out) {
  const std::string visible = without_labelled_numbers(remove_format_chars(cell));
  add_people(visible, full_number_mode, user_names, names, out);
  if (visible.size() != cell.size())
    for (std::string& number : find_phones_in_line(without_labelled_numbers(cell), full_number_mode))
      out.push_back(std::move(number));
}

Result<Exclusions> read_table(std::string_view text, const Table& table, bool full_number_mode, bool user_names) {
  Exclusions out;
  std::vector<bool> named(table.kinds.size());
  std::optional<Error> lost;
  size_t records = 0;
  std::vector<std::string> found;
  OSTREL_TRY_STATUS(read_csv_records_by_line(text, table.separator, [&](std::vector<std::string>& cells, size_t line) {
    if (++records <= table.header_records || non_empty_cells(cells) == 0) return true;
    found.clear();
    for (size_t c = 0; c < cells.size(); ++c) {
      const Column kind = c < table.kinds.size() ? table.kinds[c] : Column::Numbers;
      if (kind == Column::Skipped || is_blank_unicode(cells[c])) continue;
      if (auto written = number_with_exponent(cells[c])) {
        lost = lost_number_error(line, *written);
        return false;
      }
      const size_t before = found.size();
      add_cell_people(cells[c], full_number_mode, user_names, kind == Column::UserNames, found);
      if (found.size() != before) {
        if (c >= named.size()) named.resize(c + 1);
        named[c] = true;
      }
    }
    if (found.empty()) ++out.lines_without_anyone;
    for (std::string& person : found) out.people.insert(std::move(person));
    return true;
  }));
  if (lost) return std::move(*lost);
  for (size_t c = 0; c < named.size(); ++c) {
    if (!named[c]) continue;
    const std::string header = c < table.headers.size() ? table.headers[c] : std::string();
    out.columns.push_back(header.empty() ? fmt::format("столбец {}", c + 1) : header);
  }
  return out;
}

Result<Exclusions> read_lines(std::string_view text, bool full_number_mode, bool user_names) {
  Exclusions out;
  LineReader lines(text);
  std::string_view raw;
  std::vector<std::string> found;
  while (lines.next(raw)) {
    const std::string line = remove_format_chars(raw);
    if (is_blank_unicode(line)) continue;
    if (auto written = number_with_exponent(line)) return lost_number_error(lines.line_number(), *written);
    found.clear();
    add_people(entry_of(trim_unicode(line)), full_number_mode, user_names, true, found);
    // Whatever the phone-list reader takes from the line as it stands is excluded too.
    if (line != raw)
      for (std::string& number : find_phones_in_line(raw, full_number_mode)) found.push_back(std::move(number));
    if (found.empty()) ++out.lines_without_anyone;
    for (std::string& person : found) out.people.insert(std::move(person));
  }
  return out;
}

}  // namespace

Result<Exclusions> read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names) {
  if (const std::optional<Table> table = find_table(text, full_number_mode))
    return read_table(text, *table, full_number_mode, user_names);
  return read_lines(text, full_number_mode, user_names);
}

}  // namespace ostrel::core
