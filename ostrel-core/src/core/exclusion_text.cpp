#include "core/exclusion_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <tuple>

#include <fmt/format.h>

#include "core/ascii.h"
#include "core/csv_reader.h"
#include "core/recipients_in_text.h"
#include "core/text_lines.h"
#include "core/unicode_text.h"

namespace ostrel::core {
namespace {

// The words of a header, in lower case, without numbers ("Телефон 2" is "телефон").
std::vector<std::string> header_words(std::string_view header) {
  const std::string lower = to_lower_unicode(trim_unicode(header));
  std::vector<std::string> words;
  const auto is_word_char = [](char c) {
    return is_ascii_alnum(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  };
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

// Words that headers use: of phones and user names, of numbers of other kinds, of people and
// what is known of them.
constexpr std::string_view kHeaderWordsExact[] = {
    "tg",       "тг",      "username", "user",    "nick",       "nickname", "login",  "ник",      "никнейм",  "логин",
    "юзернейм", "phone",   "phones",   "tel",     "mobile",     "cell",     "тел",    "моб",      "whatsapp", "viber",
    "отв",      "сотр",    "менедж",   "инн",     "кпп",        "огрн",     "огрнип", "окпо",     "бик",      "снилс",
    "inn",      "kpp",     "ogrn",     "vat",     "tin",        "id",       "ид",     "sum",      "amount",   "total",
    "price",    "cost",    "balance",  "цена",    "цены",       "date",     "time",   "datetime", "день",     "когда",
    "order",    "чек",     "имя",      "фио",     "номер",      "number",   "доп",    "name",     "email",    "mail",
    "город",    "city",    "адрес",    "address", "статус",     "status",   "note",   "comment",  "company",  "client",
    "customer", "contact", "contacts", "reason",  "отправлено", "л",        "с",      "лс",       "дата"};
constexpr std::string_view kHeaderWordsStarts[] = {
    "telegram",   "телеграм",    "пользовател", "телефон",   "мобильн",    "сотов",    "ватсап",    "вотсап",
    "вацап",      "вайбер",      "менеджер",    "сотрудник", "ответствен", "оператор", "manager",   "employee",
    "operator",   "responsible", "паспорт",     "passport",  "счет",       "счёт",     "account",   "invoice",
    "договор",    "contract",    "сумм",        "стоимост",  "оплат",      "итог",     "баланс",    "долг",
    "задолжен",   "руб",         "дат",         "время",     "времени",    "заказ",    "заявк",     "запис",
    "сделк",      "накладн",     "артикул",     "квитанц",   "клиент",     "контакт",  "покупател", "назван",
    "наименован", "компани",     "организац",   "фирм",      "почт",       "коммент",  "примечан",  "причин",
    "дополнит",   "основн",      "рабоч",       "домашн",    "личн",       "фамил",    "отчеств",   "аккаунт",
    "абонент",    "отказ",       "отпис",       "связ",      "источник",   "канал",    "регион",    "стран",
    "област",     "район",       "улиц",        "должност",  "отдел",      "филиал",   "метк",      "групп",
    "категор",    "source",      "region",      "country",   "group",      "type",     "tag",       "контрагент",
    "партнер",    "партнёр",     "получател",   "результат", "ответ"};
constexpr WordList kHeaderWords{kHeaderWordsExact, kHeaderWordsStarts};

// A header is short: a row past these is no header.
constexpr size_t kMaxHeaderBytes = 4096;
constexpr size_t kMaxHeaderCellWords = 8;

size_t non_empty_cells(const std::vector<std::string>& cells) {
  return static_cast<size_t>(
      std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return !is_blank_unicode(c); }));
}

// Whether a row that names no one names the columns under it: short cells, a header's word in
// one of them for the first header ("Дата;12.05.2024" above a table), and in each of two or more
// for a later one ("ИНН;Телефон" over a second table), so that a row of data without a number
// ("Иван;Оператор не дозвонился") names nothing.
bool is_header_row(const std::vector<std::string>& cells, bool first_header) {
  size_t bytes = 0;
  for (const std::string& c : cells) bytes += c.size();
  if (bytes > kMaxHeaderBytes) return false;
  size_t with_word = 0;
  for (const std::string& cell : cells) {
    const std::vector<std::string> words = header_words(cell);
    if (words.size() > kMaxHeaderCellWords) return false;
    if (kHeaderWords.has(words)) ++with_word;
  }
  if (first_header) return with_word != 0;
  const size_t filled = non_empty_cells(cells);
  return filled >= 2 && with_word == filled;
}

// The headers of two rows: a cell of the upper row over cells of the lower one (a merged cell)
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

// Whether a header row right below another names the columns under its merged cells: a cell of
// it stands under an empty cell of the upper row.
bool completes_groups(const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
  for (size_t c = 1; c < lower.size(); ++c)
    if (!is_blank_unicode(lower[c]) && (c >= upper.size() || is_blank_unicode(upper[c]))) return true;
  return false;
}

// The error of a number with an exponent: in `row`, under `column` (empty: a text that is no
// table) with its header.
Error lost_number_error(size_t row, std::optional<size_t> column, std::string_view header, std::string_view written) {
  std::string where = fmt::format("в строке {}", row);
  if (column)
    where += header.empty() ? fmt::format(", в столбце {},", *column + 1) : fmt::format(", в столбце «{}»,", header);
  return make_error(fmt::format(
      "{} номер записан как {}: так Excel сокращает длинные числа, и цифры номера потеряны. Отформатируйте этот "
      "столбец как текстовый или как числовой без экспоненты — или удалите этот столбец, если номеров в нём нет, — "
      "сохраните файл ещё раз и выберите его снова",
      where, written));
}

// The field separator of a table, when the text is one: the one of tab, ";" and "," that splits
// most of its first records into cells.
constexpr size_t kRecordsLookedAt = 200;

std::optional<char> table_separator(std::string_view text) {
  std::optional<char> best;
  size_t best_split = 0;
  for (const char separator : {'\t', ';', ','}) {
    size_t records = 0, split = 0;
    const Status read = read_csv_records_by_line(text, separator, [&](std::vector<std::string>& cells, size_t) {
      if (non_empty_cells(cells) == 0) return true;
      ++records;
      if (cells.size() >= 2) ++split;
      return records < kRecordsLookedAt;
    });
    if (!read.ok()) continue;
    // Most records, or the only one, in cells.
    if (split * 2 >= records && split > best_split && (split >= 2 || records == 1)) {
      best = separator;
      best_split = split;
    }
  }
  return best;
}

// Where a person was first read, and its firmest reading.
struct Place {
  size_t row = 0;
  std::optional<size_t> column;
  int headers = -1;  // the headers in force there (-1: none yet)
  Reading reading = Reading::Word;
  bool firm = false;  // listed, or a user name as typed
};

class Reader {
 public:
  Reader(bool full_number_mode, bool user_names) : full_(full_number_mode), names_(user_names) {}

  // Reads one piece; its lost number, when it holds one. `named`: it names someone by more than
  // a word; `numbered`: by a number or a marked name, which no header holds (a header's
  // "Telegram" may be a user name).
  std::optional<std::string> read(std::string_view piece, size_t row, std::optional<size_t> column, bool& named,
                                  bool& numbered) {
    TextRecipients found = find_recipients(piece, full_, names_);
    named = named || found.names_anyone();
    numbered = numbered || std::any_of(found.found.begin(), found.found.end(), [](const FoundRecipient& f) {
                 return f.reading == Reading::Listed || (f.reading == Reading::Spelled && f.identity.front() != '@');
               });
    for (FoundRecipient& f : found.found) {
      const auto [it, added] =
          places_.try_emplace(std::move(f.identity), Place{row, column, current_headers(), f.reading});
      if (!added) it->second.reading = std::min(it->second.reading, f.reading);
      if (f.reading == Reading::Listed || (f.reading == Reading::Spelled && it->first.front() == '@'))
        it->second.firm = true;
    }
    return std::move(found.exponent);
  }

  // A whole line of a table as a typed entry: the number of all its digits, or the user name it is.
  void read_entry(std::string_view line, size_t row) {
    std::optional<std::string> identity = typed_recipient(line, full_, names_);
    if (!identity) return;
    const bool name = identity->front() == '@';
    const auto [it, added] =
        places_.try_emplace(std::move(*identity), Place{row, std::nullopt, current_headers(), Reading::Spelled});
    if (!added) it->second.reading = std::min(it->second.reading, Reading::Spelled);
    if (name) it->second.firm = true;
  }

  // A row names the columns under it: its non-empty cells replace their columns' headers; a
  // row right under another header row that completes its merged cells joins it.
  void take_headers(const std::vector<std::string>& cells, bool under_header) {
    if (under_header && completes_groups(last_header_row_, cells)) {
      headers_.back() = two_row_headers(last_header_row_, cells);
    } else {
      std::vector<std::string> headers = headers_.empty() ? std::vector<std::string>() : headers_.back();
      if (headers.size() < cells.size()) headers.resize(cells.size());
      for (size_t c = 0; c < cells.size(); ++c)
        if (!is_blank_unicode(cells[c])) headers[c] = trim_unicode(cells[c]);
      headers_.push_back(std::move(headers));
    }
    last_header_row_ = cells;
  }
  bool has_headers() const { return !headers_.empty(); }

  std::string header(std::optional<size_t> column) const {
    if (!column || headers_.empty() || *column >= headers_.back().size()) return {};
    return headers_.back()[*column];
  }

  Exclusions done(bool table, size_t lines_without_anyone) {
    Exclusions out;
    // Columns are named by a header: a table without one is read as its lines are.
    out.table = table && !headers_.empty();
    out.lines_without_anyone = lines_without_anyone;
    out.people.reserve(places_.size());
    std::map<std::tuple<ExclusionSource::Kind, size_t, std::string>, uint32_t> known;
    for (auto& [identity, place] : places_) {
      ExclusionSource source;
      // A column names where a person stands when a header above names it; a title row or a
      // label row above the table, or a cell beyond the header's, is told by its row.
      const std::string* header = nullptr;
      if (place.column && place.headers >= 0) {
        const std::vector<std::string>& headers = headers_[static_cast<size_t>(place.headers)];
        if (*place.column < headers.size() && !headers[*place.column].empty()) header = &headers[*place.column];
      }
      if (header || (place.column && headers_.empty())) {
        source.kind = ExclusionSource::Kind::Column;
        source.index = *place.column;
        if (header) source.header = *header;
      } else {
        source.index = place.row;  // a title above the table, or a line
      }
      const auto [at, added] =
          known.try_emplace({source.kind, source.index, source.header}, static_cast<uint32_t>(out.sources.size()));
      if (added) out.sources.push_back(std::move(source));
      out.source_of.emplace(identity, at->second);
      if (!place.firm) ++out.people_not_named_firmly;
      out.people.insert(identity);
    }
    return out;
  }

 private:
  int current_headers() const { return static_cast<int>(headers_.size()) - 1; }

  bool full_;
  bool names_;
  std::unordered_map<std::string, Place> places_;
  std::vector<std::vector<std::string>> headers_;  // each header row's names, by column
  std::vector<std::string> last_header_row_;
};

// The line ends inside a record's cells: the record spans that many lines more.
size_t line_ends_in(const std::vector<std::string>& cells) {
  size_t ends = 0;
  for (const std::string& cell : cells) {
    bool after_cr = false;
    ends += count_line_ends(cell, after_cr);
  }
  return ends;
}

// Where a record of a table stands: the lines it spans and its row.
struct RecordSpan {
  size_t first_line = 0, last_line = 0, row = 0;
};

// The row of a physical line, by the records around it.
size_t row_of_line(const std::vector<RecordSpan>& spans, size_t line) {
  auto after = std::upper_bound(spans.begin(), spans.end(), line,
                                [](size_t l, const RecordSpan& s) { return l < s.first_line; });
  if (after == spans.begin()) return line;
  const RecordSpan& s = *(after - 1);
  return line <= s.last_line ? s.row : s.row + (line - s.last_line);
}

Result<Exclusions> read_table(std::string_view text, char separator, bool full_number_mode, bool user_names) {
  Reader reader(full_number_mode, user_names);
  std::optional<Error> lost;
  std::vector<RecordSpan> spans;
  size_t row = 0, last_line = 0, without_anyone = 0;
  bool anyone_yet = false, header_above = false;
  OSTREL_TRY_STATUS(read_csv_records_by_line(text, separator, [&](std::vector<std::string>& cells, size_t line) {
    // A spreadsheet numbers records, blank ones too, not the lines a cell spans.
    row += line - last_line;
    last_line = line + line_ends_in(cells);
    spans.push_back({line, last_line, row});
    if (non_empty_cells(cells) == 0) {
      header_above = false;
      return true;
    }
    bool named = false, numbered = false;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (is_blank_unicode(cells[c])) continue;
      if (auto written = reader.read(cells[c], row, c, named, numbered)) {
        lost = lost_number_error(row, c, reader.header(c), *written);
        return false;
      }
    }
    const bool header = !numbered && is_header_row(cells, !reader.has_headers() && !anyone_yet);
    if (header) {
      reader.take_headers(cells, header_above);
    } else if (!named && (anyone_yet || reader.has_headers())) {
      ++without_anyone;
    }
    header_above = header;
    anyone_yet = anyone_yet || numbered;
    return true;
  }));
  if (lost) return std::move(*lost);
  // Each line whole as well, as the list would take it typed as one entry.
  LineReader lines(text);
  std::string_view line;
  while (lines.next(line))
    if (std::any_of(line.begin(), line.end(), [](char c) { return is_ascii_digit(c) || is_ascii_letter(c); }))
      reader.read_entry(line, row_of_line(spans, lines.line_number()));
  return reader.done(true, without_anyone);
}

Result<Exclusions> read_lines(std::string_view text, bool full_number_mode, bool user_names) {
  Reader reader(full_number_mode, user_names);
  size_t without_anyone = 0;
  LineReader lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (is_blank_unicode(line)) continue;
    bool named = false, numbered = false;
    if (auto written = reader.read(line, lines.line_number(), std::nullopt, named, numbered))
      return lost_number_error(lines.line_number(), std::nullopt, {}, *written);
    if (!named) ++without_anyone;
  }
  return reader.done(false, without_anyone);
}

}  // namespace

Result<Exclusions> read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names) {
  if (const std::optional<char> separator = table_separator(text))
    return read_table(text, *separator, full_number_mode, user_names);
  return read_lines(text, full_number_mode, user_names);
}

}  // namespace ostrel::core
