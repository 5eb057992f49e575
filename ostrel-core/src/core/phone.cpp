#include "core/phone.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "core/ascii.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {

bool is_telegram_username(std::string_view text) {
  const std::string t = trim_unicode(text);
  if (!t.empty() && t.front() == '@') return true;
  return std::any_of(t.begin(), t.end(), is_ascii_letter);
}

namespace {

constexpr size_t kLocalLength = 10;

// The number with the country code in front, unless it is already a full number.
std::string with_country_code(std::string_view number, std::string_view country_code, bool full_number_mode) {
  if (full_number_mode) return std::string(number);
  return fmt::format("{}{}", country_code, number);
}

}  // namespace

bool all_same_digit(std::string_view text) {
  size_t i = 0;
  if (text.empty()) return true;
  const char32_t first = decode_next(text, i);
  while (i < text.size()) {
    if (decode_next(text, i) != first) return false;
  }
  return true;
}

std::optional<std::string> normalize_phone(std::string_view raw, bool full_number_mode) {
  const std::string trimmed = trim_unicode(raw);
  if (trimmed.empty()) return std::nullopt;

  std::string digits;
  for (char c : trimmed) {
    if (is_ascii_digit(c)) digits.push_back(c);
  }

  if (full_number_mode) {
    if (digits.empty() || all_same_digit(digits)) return std::nullopt;
    return digits;
  }

  std::string candidate;
  if (digits.size() == kLocalLength) {
    candidate = std::move(digits);
  } else if (digits.size() == kLocalLength + 1 && (digits[0] == '7' || digits[0] == '8')) {
    candidate = digits.substr(1);
  } else {
    return std::nullopt;
  }
  if (all_same_digit(candidate)) return std::nullopt;
  return candidate;
}

namespace {

// The longest number E.164 allows; more digits are never one phone number.
constexpr size_t kMaxPhoneDigits = 15;
// The fewest digits a number found inside a longer line has in full-number mode.
constexpr size_t kMinFoundDigits = 10;

bool is_dash(char32_t cp) { return cp == '-' || (cp >= 0x2010 && cp <= 0x2015) || cp == 0x2212; }

// What may stand between the digit groups of one written number: blanks, brackets, dashes,
// dots and a plus. A tab separates fields.
bool is_group_joiner(char32_t cp) {
  if (cp == '\t' || cp == '\r' || cp == '\n') return false;
  return is_unicode_white_space(cp) || is_dash(cp) || cp == '(' || cp == ')' || cp == '.' || cp == '+';
}

// A line made of nothing but one written number's characters.
bool is_number_only(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = decode_next(text, i);
    if (!(cp >= '0' && cp <= '9') && !is_group_joiner(cp)) return false;
  }
  return true;
}

bool is_token_break(char32_t cp) { return cp == ',' || cp == ';' || is_unicode_white_space(cp); }

// The line with the words that hold a link or an e-mail address (whose digits are no phone
// number) replaced by a mark that joins nothing.
std::string without_links(std::string_view line) {
  std::string out(line);
  size_t start = 0;
  while (start < line.size()) {
    size_t i = start;
    size_t end = start;
    while (i < line.size()) {
      size_t next = i;
      if (is_token_break(decode_next(line, next))) break;
      i = end = next;
    }
    const std::string_view word = line.substr(start, end - start);
    if (word.find("://") != std::string_view::npos || word.find('@') != std::string_view::npos ||
        word.starts_with("www.")) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(start), out.begin() + static_cast<std::ptrdiff_t>(end), '|');
    }
    start = end;
    if (start < line.size()) decode_next(line, start);
  }
  return out;
}

struct DigitGroup {
  size_t begin = 0;
  size_t end = 0;
  size_t size() const { return end - begin; }
};

// How two neighbouring groups meet: not at all, or through a joiner of at most three
// characters, with or without a dot.
enum class Join : uint8_t { None, Plain, Dotted };

// A plus begins a number, so it joins nothing; a long run of digits (a whole number, a year,
// an order number) does not continue into a long one. A closing bracket joins only after an
// opening one ("8 (900) 111", not "1) 900"), and a dot with a blank after it ends an item
// number ("1. 8 900").
bool starts_a_number(std::string_view between, bool bracket_open) {
  bool dotted = false;
  for (size_t i = 0; i < between.size();) {
    const char32_t cp = decode_next(between, i);
    if (cp == '+' || (cp == ')' && !bracket_open) || (dotted && is_unicode_white_space(cp))) return true;
    dotted = dotted || cp == '.';
  }
  return false;
}

Join groups_join(std::string_view text, const DigitGroup& left, const DigitGroup& right, bool bracket_open) {
  if (left.size() >= 7 || (left.size() >= 4 && right.size() >= 7)) return Join::None;
  const std::string_view between = text.substr(left.end, right.begin - left.end);
  if (starts_a_number(between, bracket_open)) return Join::None;
  size_t chars = 0;
  bool dotted = false;
  for (size_t i = 0; i < between.size(); ++chars) {
    const char32_t cp = decode_next(between, i);
    if (!is_group_joiner(cp)) return Join::None;
    dotted = dotted || cp == '.';
  }
  if (chars > 3) return Join::None;
  return dotted ? Join::Dotted : Join::Plain;
}

uint32_t group_value(std::string_view text, const DigitGroup& g) {
  uint32_t value = 0;
  for (size_t i = g.begin; i < g.end && i < g.begin + 4; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  return value;
}

// The one character that links two neighbouring groups, or 0 when more or none stand between.
char link_char(std::string_view text, const DigitGroup& left, const DigitGroup& right) {
  return right.begin - left.end == 1 ? text[left.end] : '\0';
}

bool is_day_month(std::string_view text, const DigitGroup& d, const DigitGroup& m) {
  const uint32_t day = group_value(text, d), month = group_value(text, m);
  return d.size() <= 2 && m.size() <= 2 && day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

bool is_date(std::string_view text, const DigitGroup* g) {
  const auto day_month = [&](const DigitGroup& d, const DigitGroup& m) { return is_day_month(text, d, m); };
  // 12.05.2024, 12.05.24, 12-05-2024, 12/05/2024
  if ((g[2].size() == 2 || g[2].size() == 4) && day_month(g[0], g[1])) return true;
  // 2024-05-12
  const uint32_t year = group_value(text, g[0]);
  return g[0].size() == 4 && year >= 1900 && year <= 2099 && day_month(g[2], g[1]);
}

// The groups that are a date or a time of day rather than part of a number: a date is three
// groups linked by one and the same ".", "-" or "/" and nothing more; a time two or three
// groups of one or two digits linked by ":"; a day and month two such groups linked by "." or "/".
std::vector<bool> date_and_time_groups(std::string_view text, const std::vector<DigitGroup>& groups) {
  std::vector<bool> out(groups.size(), false);
  for (size_t first = 0; first < groups.size();) {
    const char link = first + 1 < groups.size() ? link_char(text, groups[first], groups[first + 1]) : '\0';
    size_t last = first;
    if (link == '.' || link == '-' || link == '/' || link == ':') {
      while (last + 1 < groups.size() && link_char(text, groups[last], groups[last + 1]) == link) ++last;
    }
    const size_t count = last - first + 1;
    bool marked = false;
    if (count == 2 && (link == '.' || link == '/')) {
      // A day and month without a year: "(12.05)", "12/05".
      marked = is_day_month(text, groups[first], groups[last]);
    } else if (link == ':') {
      marked = count <= 3 && std::all_of(groups.begin() + static_cast<std::ptrdiff_t>(first),
                                         groups.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                                         [](const DigitGroup& g) { return g.size() <= 2; });
      marked = marked && count >= 2;
    } else if (count == 3) {
      marked = is_date(text, &groups[first]);
    }
    if (marked)
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(first), out.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                true);
    first = last + 1;
  }
  return out;
}

std::optional<std::string> accepted_digits(const std::string& digits, bool full_number_mode) {
  if (full_number_mode && (digits.size() < kMinFoundDigits || digits.size() > kMaxPhoneDigits)) return std::nullopt;
  return normalize_phone(digits, full_number_mode);
}

std::string digits_of(std::string_view text, const std::vector<DigitGroup>& groups, size_t first, size_t last) {
  std::string digits;
  for (size_t g = first; g <= last; ++g) digits.append(text, groups[g].begin, groups[g].size());
  return digits;
}

// Whether only white space stands between two neighbouring groups.
bool blanks_between(std::string_view text, const DigitGroup& left, const DigitGroup& right) {
  const std::string_view between = text.substr(left.end, right.begin - left.end);
  for (size_t i = 0; i < between.size();)
    if (!is_unicode_white_space(decode_next(between, i))) return false;
  return !between.empty();
}

// The numbers of a run of joined groups groups[first..last] that is no number as a whole:
// consecutive numbers with only blanks between them ("8 900 111-22-91 8 900 111-22-92"),
// each whole by the phone rules. Nothing unless the whole run is such numbers. Of several
// ways, the one whose numbers are most often ten local digits or eleven beginning with 7 or 8,
// then the one of fewest numbers.
std::vector<std::string> numbers_side_by_side(std::string_view text, const std::vector<DigitGroup>& groups,
                                              size_t first, size_t last, bool full_number_mode) {
  struct Way {
    bool possible = false;
    size_t local_shaped = 0;
    size_t parts = 0;
    size_t from = 0;  // where the last number of this way begins
  };
  const size_t n = last - first + 1;
  std::vector<Way> ways(n + 1);  // ways[k]: the groups first..first+k-1 split into numbers
  ways[0].possible = true;
  for (size_t end = 1; end <= n; ++end) {
    size_t count = 0;
    for (size_t begin = end; begin-- > 0;) {
      count += groups[first + begin].size();
      if (count > kMaxPhoneDigits) break;
      if (!ways[begin].possible) continue;
      if (begin > 0 && !blanks_between(text, groups[first + begin - 1], groups[first + begin])) continue;
      const std::string digits = digits_of(text, groups, first + begin, first + end - 1);
      if (!accepted_digits(digits, full_number_mode)) continue;
      Way way{true, ways[begin].local_shaped + (normalize_phone(digits, false) ? 1 : 0), ways[begin].parts + 1, begin};
      Way& best = ways[end];
      if (!best.possible || way.local_shaped > best.local_shaped ||
          (way.local_shaped == best.local_shaped && way.parts < best.parts))
        best = way;
    }
  }
  std::vector<std::string> numbers;
  if (!ways[n].possible || ways[n].parts < 2) return numbers;
  for (size_t end = n; end > 0; end = ways[end].from)
    numbers.push_back(
        *accepted_digits(digits_of(text, groups, first + ways[end].from, first + end - 1), full_number_mode));
  std::reverse(numbers.begin(), numbers.end());
  return numbers;
}

// The numbers of a line, by the runs of digit groups that give them, in line order.
std::vector<std::vector<std::string>> numbers_by_run(std::string_view line, bool full_number_mode) {
  const std::string trimmed = trim_unicode(line);
  if (trimmed.empty()) return {};
  const std::string text = without_links(trimmed);
  std::vector<DigitGroup> groups;
  for (size_t i = 0; i < text.size();) {
    if (!is_ascii_digit(text[i])) {
      ++i;
      continue;
    }
    DigitGroup group{i, i};
    while (group.end < text.size() && is_ascii_digit(text[group.end])) ++group.end;
    groups.push_back(group);
    i = group.end;
  }
  // Dates and times beside a number neither join it nor are numbers themselves.
  const std::vector<bool> dated = date_and_time_groups(text, groups);
  // Whether the text before group i opens a bracket, and whether the text after it starts a
  // new number ("1) 8 900", "2. +7 900").
  std::vector<bool> bracket_open(groups.size());
  bool parts = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    const size_t gap_begin = i == 0 ? 0 : groups[i - 1].end;
    bracket_open[i] = text.substr(gap_begin, groups[i].begin - gap_begin).find('(') != std::string::npos;
    if (i + 1 < groups.size())
      parts =
          parts || starts_a_number(std::string_view(text).substr(groups[i].end, groups[i + 1].begin - groups[i].end),
                                   bracket_open[i]);
  }
  if (is_number_only(trimmed) && !parts && std::none_of(dated.begin(), dated.end(), [](bool d) { return d; })) {
    const size_t digits = static_cast<size_t>(std::count_if(trimmed.begin(), trimmed.end(), is_ascii_digit));
    if (auto number = normalize_phone(trimmed, full_number_mode);
        number && (!full_number_mode || digits <= kMaxPhoneDigits))
      return {{std::move(*number)}};
  }

  // Whether group i joins group i + 1. A group between a dotted and a plain joiner ends a
  // number: "12.05.2024 900 111 22 33" is a date and a number.
  std::vector<Join> raw(groups.empty() ? 0 : groups.size() - 1);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = dated[i] || dated[i + 1] ? Join::None : groups_join(text, groups[i], groups[i + 1], bracket_open[i]);
  std::vector<bool> joins(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    joins[i] = raw[i] != Join::None && !(i > 0 && raw[i - 1] != Join::None && raw[i - 1] != raw[i]);
  }
  // Runs of joined groups from the last back; those whose digits are a number, or numbers side
  // by side.
  std::vector<std::vector<std::string>> runs;
  for (size_t last = groups.size(); last-- > 0;) {
    size_t first = last;
    size_t count = groups[last].size();
    while (first > 0 && joins[first - 1]) count += groups[--first].size();
    if (!dated[last]) {
      std::optional<std::string> number;
      if (count <= kMaxPhoneDigits) number = accepted_digits(digits_of(text, groups, first, last), full_number_mode);
      if (number) {
        runs.push_back({std::move(*number)});
      } else if (first < last) {
        if (auto several = numbers_side_by_side(text, groups, first, last, full_number_mode); !several.empty())
          runs.push_back(std::move(several));
      }
    }
    last = first;
  }
  std::reverse(runs.begin(), runs.end());
  return runs;
}

}  // namespace

std::vector<std::string> find_phones_in_line(std::string_view line, bool full_number_mode) {
  std::vector<std::string> numbers;
  for (std::vector<std::string>& run : numbers_by_run(line, full_number_mode))
    for (std::string& number : run) numbers.push_back(std::move(number));
  return numbers;
}

std::vector<std::string> find_list_phones_in_line(std::string_view line, bool full_number_mode) {
  std::vector<std::vector<std::string>> runs = numbers_by_run(line, full_number_mode);
  if (runs.empty()) return {};
  return std::move(runs.back());
}

std::optional<std::string> find_phone_in_line(std::string_view line, bool full_number_mode) {
  std::vector<std::string> numbers = find_list_phones_in_line(line, full_number_mode);
  if (numbers.empty()) return std::nullopt;
  return std::move(numbers.back());
}

std::string format_phone_display(std::string_view text) {
  if (text.size() != kLocalLength) return std::string(text);
  for (char c : text) {
    if (!is_ascii_digit(c)) return std::string(text);
  }
  return fmt::format("+7({}){}-{}-{}", text.substr(0, 3), text.substr(3, 3), text.substr(6, 2), text.substr(8, 2));
}

std::string build_whatsapp_phone_param(std::string_view number, std::string_view country_code, bool full_number_mode) {
  return with_country_code(number, country_code, full_number_mode);
}

std::string build_max_phone_search_query(std::string_view number, std::string_view country_code,
                                         bool full_number_mode) {
  std::string base = with_country_code(number, country_code, full_number_mode);
  if (!base.empty() && base.front() == '+') return base;
  return fmt::format("+{}", base);
}

}  // namespace ostrel::core
