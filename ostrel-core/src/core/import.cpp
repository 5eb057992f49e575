#include "core/import.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "core/allocation_guard.h"
#include "core/ascii.h"
#include "core/context_texts.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/list_sheet.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/text_charset.h"
#include "core/text_lines.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

// Sorts in byte order and drops repeats.
void sort_unique(std::vector<std::string>& numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_'; }

// A user name as Telegram allows it: Latin letters, digits and "_", a letter first.
bool is_name(std::string_view name) {
  return !name.empty() && is_ascii_letter(name.front()) && std::all_of(name.begin(), name.end(), is_name_char);
}

// What ends a word of a line: white space and the separators of a saved sheet.
bool is_word_break(char32_t cp) {
  return is_unicode_white_space(cp) || cp == ',' || cp == ';' || cp == '"' || cp == '|';
}

struct NamesInLine {
  std::vector<std::string> names;  // identities
  std::string rest;                // the line with the names blanked out, for its numbers
};

// The user names of one line: "@name" and t.me/ links wherever they stand, and a bare name
// (5 to 32 characters, as Telegram's are) when it is the only word of the line with a Latin
// letter: words of a sentence or of an e-mail server's answer are no names.
NamesInLine telegram_names_in_line(std::string_view line) {
  struct Word {
    size_t begin, end;      // in the line, with what follows the name
    std::string_view name;  // without closing punctuation
  };
  NamesInLine out;
  out.rest = std::string(line);
  const auto take = [&](const Word& w) {
    auto identity = telegram_name_identity(w.name);
    if (!identity) return;
    out.names.push_back(std::move(*identity));
    std::fill(out.rest.begin() + static_cast<std::ptrdiff_t>(w.begin),
              out.rest.begin() + static_cast<std::ptrdiff_t>(w.end), ' ');
  };
  size_t latin_words = 0;
  std::optional<Word> bare;
  for (size_t i = 0; i < line.size();) {
    size_t next = i;
    if (is_word_break(decode_next(line, next))) {
      i = next;
      continue;
    }
    const size_t begin = i;
    while (i < line.size()) {
      next = i;
      if (is_word_break(decode_next(line, next))) break;
      i = next;
    }
    std::string_view word = line.substr(begin, i - begin);
    // Closing punctuation after a name: "@ivan_petrov)", "@ivan_petrov.".
    while (!word.empty() && std::string_view(".:!?)]>").find(word.back()) != std::string_view::npos)
      word.remove_suffix(1);
    const auto linked = telegram_link_name(word);
    if ((word.starts_with('@') && is_name(word.substr(1))) || (linked && is_name(*linked))) {
      take({begin, i, word});  // a marked name leaves a bare one alone
    } else if (std::any_of(word.begin(), word.end(), is_ascii_letter)) {
      ++latin_words;
      if (is_name(word) && word.size() >= 5 && word.size() <= 32) bare = Word{begin, i, word};
    }
  }
  if (bare && latin_words == 1) take(*bare);
  return out;
}

}  // namespace

Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode) {
  return guard_allocation(path, [&]() -> Result<std::vector<std::string>> {
    auto bytes = read_file_bytes(path);
    if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kOpen, path_display(path)));

    const std::string_view text = strip_utf8_bom(*bytes);
    std::vector<std::string> numbers;
    bool after_cr = false;
    numbers.reserve(count_line_ends(text, after_cr) + 1);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
      if (!is_valid_utf8(line)) return make_error(fmt::format("строка {}: {}", lines.line_number(), kNotUtf8));
      if (auto number = find_phone_in_line(line, full_number_mode)) numbers.push_back(std::move(*number));
    }
    sort_unique(numbers);
    return numbers;
  });
}

Result<Exclusions> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode, bool user_names) {
  return guard_allocation(path, [&]() -> Result<Exclusions> {
    auto bytes = read_file_bytes(path);
    if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kOpen, path_display(path)));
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

    Exclusions out;
    LineReader lines(strip_utf8_bom(decoded));
    std::string_view line;
    while (lines.next(line)) {
      const std::string clean = remove_format_chars(line);
      if (is_blank_unicode(clean)) continue;
      NamesInLine found;
      if (user_names) found = telegram_names_in_line(clean);
      std::vector<std::string> numbers = find_phones_in_line(user_names ? found.rest : clean, full_number_mode);
      if (numbers.empty() && found.names.empty()) ++out.lines_without_anyone;
      for (std::string& number : numbers) out.people.insert(std::move(number));
      for (std::string& name : found.names) out.people.insert(std::move(name));
    }
    return out;
  });
}

Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode) {
  return guard_allocation(path, [&]() -> Result<std::vector<std::string>> {
    std::vector<std::string> numbers;
    // Rows become numbers as they are read: the sheet's cells are never held beside the list.
    OSTREL_TRY_STATUS(stream_list_sheet(
        path, [&](size_t rows) { numbers.reserve(rows); },
        [&](uint32_t, const RowCells& cells) {
          if (cells.empty()) return;
          if (auto number = normalize_phone(cell_to_string(cells.front()), full_number_mode)) {
            numbers.push_back(std::move(*number));
          }
        }));
    sort_unique(numbers);
    return numbers;
  });
}

}  // namespace ostrel::core
