#include "core/exclusion_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/ascii.h"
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

// The fields of a line of a saved sheet: separated by `separator`, a field in double quotes
// may hold it (a doubled quote inside stands for one).
std::vector<std::string> split_fields(std::string_view line, char separator) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      fields.emplace_back();
    } else if (c == '"' && is_blank_unicode(fields.back())) {
      fields.back().clear();
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

enum class Column { Other, Phone, UserName };

// What a header names, by its words: "Телефон 2", "Тел.", "Phone", "WhatsApp" are phones;
// "Telegram", "Username", "Ник", "Имя пользователя" are user names.
Column column_of(std::string_view header) {
  const std::string lower = to_lower_unicode(trim_unicode(header));
  std::vector<std::string_view> words;
  for (size_t i = 0; i < lower.size();) {
    const auto is_word_char = [](char c) { return is_name_char(c) || static_cast<unsigned char>(c) >= 0x80; };
    if (!is_word_char(lower[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < lower.size() && is_word_char(lower[i])) ++i;
    if (!all_ascii_digits(std::string_view(lower).substr(begin, i - begin)))
      words.push_back(std::string_view(lower).substr(begin, i - begin));
  }
  const auto any_word = [&](std::initializer_list<std::string_view> exact,
                            std::initializer_list<std::string_view> starts) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
      return std::find(exact.begin(), exact.end(), w) != exact.end() ||
             std::any_of(starts.begin(), starts.end(), [&](std::string_view s) { return w.starts_with(s); });
    });
  };
  if (any_word({"tg", "тг", "username", "user", "nick", "nickname", "login", "ник", "никнейм", "логин", "юзернейм"},
               {"telegram", "телеграм", "пользовател"}))
    return Column::UserName;
  if (any_word({"phone", "phones", "tel", "telephone", "mobile", "cell", "тел", "моб", "whatsapp", "viber"},
               {"телефон", "мобильн", "сотов", "ватсап", "вотсап", "вацап", "вайбер", "whatsapp"}))
    return Column::Phone;
  if (words.size() == 1 && (words.front() == "номер" || words.front() == "number")) return Column::Phone;
  return Column::Other;
}

// A header row is short; a longer first line is data.
constexpr size_t kMaxHeaderBytes = 4096;

struct Table {
  char separator = '\t';
  std::vector<size_t> phone_columns;
  std::vector<size_t> name_columns;
  std::vector<std::string> headers;  // of the columns read, in their order
};

// The table whose header row `line` is: two fields or more, one of them naming phones or user
// names, and none naming anyone itself.
std::optional<Table> header_row(std::string_view line, bool full_number_mode) {
  if (line.size() > kMaxHeaderBytes) return std::nullopt;
  Table table;
  if (line.find('\t') != std::string_view::npos)
    table.separator = '\t';
  else if (line.find(';') != std::string_view::npos)
    table.separator = ';';
  else if (line.find(',') != std::string_view::npos)
    table.separator = ',';
  else
    return std::nullopt;
  const std::vector<std::string> fields = split_fields(line, table.separator);
  if (fields.size() < 2) return std::nullopt;
  for (size_t c = 0; c < fields.size(); ++c) {
    std::vector<std::string> named;
    add_people(fields[c], full_number_mode, true, false, named);
    if (!named.empty()) return std::nullopt;
    const Column kind = column_of(fields[c]);
    if (kind == Column::Other) continue;
    (kind == Column::Phone ? table.phone_columns : table.name_columns).push_back(c);
    table.headers.push_back(trim_unicode(fields[c]));
  }
  if (table.headers.empty()) return std::nullopt;
  return table;
}

}  // namespace

Exclusions read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names) {
  Exclusions out;
  LineReader lines(text);
  std::string_view raw;
  std::optional<Table> table;
  bool first = true;
  std::vector<std::string> found;
  while (lines.next(raw)) {
    const std::string line = remove_format_chars(raw);
    if (is_blank_unicode(line)) continue;
    if (first) {
      first = false;
      if ((table = header_row(line, full_number_mode))) {
        out.columns = table->headers;
        continue;
      }
    }
    found.clear();
    if (table) {
      const std::vector<std::string> fields = split_fields(line, table->separator);
      for (size_t c : table->phone_columns)
        if (c < fields.size()) add_people(fields[c], full_number_mode, user_names, false, found);
      for (size_t c : table->name_columns)
        if (c < fields.size()) add_people(fields[c], full_number_mode, user_names, true, found);
    } else {
      add_people(entry_of(trim_unicode(line)), full_number_mode, user_names, true, found);
      // Whatever the phone-list reader takes from the line as it stands is excluded too.
      if (line != raw)
        for (std::string& number : find_phones_in_line(raw, full_number_mode)) found.push_back(std::move(number));
    }
    if (found.empty()) ++out.lines_without_anyone;
    for (std::string& person : found) out.people.insert(std::move(person));
  }
  return out;
}

}  // namespace ostrel::core
