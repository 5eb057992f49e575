#include "core/recipients_in_text.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/ascii.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {

bool TextRecipients::lists_anyone() const {
  return std::any_of(found.begin(), found.end(), [](const FoundRecipient& f) { return f.reading == Reading::Listed; });
}

bool TextRecipients::names_anyone() const {
  return std::any_of(found.begin(), found.end(), [](const FoundRecipient& f) { return f.reading != Reading::Word; });
}

namespace {

// The longest number E.164 allows; more digits are never one phone number.
constexpr size_t kMaxPhoneDigits = 15;
// The fewest digits a number found inside a longer text has in full-number mode.
constexpr size_t kMinFoundDigits = 10;
// The digits of a phone without its area code: fewer together are no lost number.
constexpr size_t kPhoneLikeDigits = 7;
// The shortest Latin word read as a possible user name.
constexpr size_t kMinWordName = 4;

bool is_dash(char32_t cp) { return cp == '-' || (cp >= 0x2010 && cp <= 0x2015) || cp == 0x2212; }

// What may stand between the digit groups of one written number: blanks, brackets, dashes,
// dots and a plus. A tab separates fields.
bool is_group_joiner(char32_t cp) {
  if (cp == '\t' || cp == '\r' || cp == '\n') return false;
  return is_unicode_white_space(cp) || is_dash(cp) || cp == '(' || cp == ')' || cp == '.' || cp == '+';
}

// A text made of nothing but one written number's characters.
bool is_number_only(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = decode_next(text, i);
    if (!(cp >= '0' && cp <= '9') && !is_group_joiner(cp)) return false;
  }
  return true;
}

// What ends a word: white space and the separators of a saved sheet.
bool is_word_break(char32_t cp) {
  return is_unicode_white_space(cp) || cp == ',' || cp == ';' || cp == '"' || cp == '|';
}

struct Word {
  size_t begin = 0;  // of the word with its brackets and punctuation
  size_t end = 0;
  std::string_view text;  // without them: "(@ivan_petrov)." is "@ivan_petrov"
};

std::vector<Word> words_of(std::string_view text) {
  std::vector<Word> words;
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
    if (!word.empty()) words.push_back({begin, i, word});
  }
  return words;
}

// A word whose digits are no phone number: a link or an e-mail address.
bool is_link_or_address(std::string_view word) {
  return word.find("://") != std::string_view::npos || word.find('@') != std::string_view::npos ||
         ascii_istarts_with(word, "www.") || telegram_link_name(word).has_value();
}

void mask(std::string& text, size_t begin, size_t end) {
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end), '|');
}

// The labels after which digits are no customer's phone: tax and registration numbers, orders,
// accounts.
constexpr std::string_view kNumberLabels[] = {
    "ИНН",  "Инн",   "инн",   "КПП",   "Кпп",  "кпп",  "ОГРНИП", "огрнип", "ОГРН", "Огрн", "огрн",
    "БИК",  "Бик",   "бик",   "ОКПО",  "окпо", "INN",  "Inn",    "inn",    "KPP",  "kpp",  "OGRN",
    "ogrn", "Заказ", "заказ", "ЗАКАЗ", "Счёт", "счёт", "Счет",   "счет",   "Л/с",  "л/с",  "Л/С"};
constexpr std::string_view kNumberSign = "\xE2\x84\x96";  // "№" stands right before its number

bool is_letter_byte(unsigned char c) { return is_ascii_letter(static_cast<char>(c)) || c >= 0x80; }

// Whether a label ends at `end` of the text: the word before `end` is one.
bool label_ends_at(std::string_view text, size_t end) {
  for (const std::string_view label : kNumberLabels) {
    if (label.size() > end || text.compare(end - label.size(), label.size(), label) != 0) continue;
    const size_t at = end - label.size();
    if (at == 0 || !is_letter_byte(static_cast<unsigned char>(text[at - 1]))) return true;
  }
  return false;
}

// The digits after a label ("ИНН 7701234567", "Заказ №4512") put out of reach: a group of digits
// after a label and at most four blanks or signs (" :#-."), or after "№".
void mask_labelled_numbers(std::string& text) {
  for (size_t d = 0; d < text.size(); ++d) {
    if (!is_ascii_digit(text[d]) || (d > 0 && is_ascii_digit(text[d - 1]))) continue;
    size_t before = d;
    while (before > 0 && text[before - 1] == ' ') --before;
    bool labelled = false;
    if (before >= kNumberSign.size() &&
        text.compare(before - kNumberSign.size(), kNumberSign.size(), kNumberSign) == 0) {
      labelled = true;
    } else {
      for (size_t signs = 0;
           signs < 4 && before > 0 && std::string_view(" :#-.").find(text[before - 1]) != std::string_view::npos;
           ++signs)
        --before;
      labelled = label_ends_at(text, before);
    }
    if (!labelled) continue;
    while (d < text.size() && is_ascii_digit(text[d])) text[d++] = 'x';
  }
}

struct DigitGroup {
  size_t begin = 0;
  size_t end = 0;
  size_t size() const { return end - begin; }
};

// How two neighbouring groups meet: not at all, or through a joiner of at most three
// characters, with or without a dot.
enum class Join : uint8_t { None, Plain, Dotted };

// A plus begins a number, so it joins nothing. A closing bracket joins only after an opening one
// ("8 (900) 111", not "1) 900"), and a dot with a blank after it ends an item number ("1. 8 900").
bool starts_a_number(std::string_view between, bool bracket_open) {
  bool dotted = false;
  for (size_t i = 0; i < between.size();) {
    const char32_t cp = decode_next(between, i);
    if (cp == '+' || (cp == ')' && !bracket_open) || (dotted && is_unicode_white_space(cp))) return true;
    dotted = dotted || cp == '.';
  }
  return false;
}

// A long run of digits (a whole number, a year, an order number) does not continue into a long one.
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
      marked = is_day_month(text, groups[first], groups[last]);
    } else if (link == ':') {
      marked = count >= 2 && count <= 3 &&
               std::all_of(groups.begin() + static_cast<std::ptrdiff_t>(first),
                           groups.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                           [](const DigitGroup& g) { return g.size() <= 2; });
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

bool same_digits(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [&](char c) { return c == digits.front(); });
}

// Ten local digits, or eleven beginning with 7 or 8, not all the same: the shape of a number of
// this country; normalize_phone of ASCII digits.
bool is_local_shaped(std::string_view digits) {
  if (digits.size() == 11 && (digits.front() == '7' || digits.front() == '8')) digits.remove_prefix(1);
  return digits.size() == 10 && !same_digits(digits);
}

// A number found inside a longer text: normalize_phone of its ASCII digits, of 10 to 15 digits in
// full-number mode.
std::optional<std::string> accepted_digits(std::string_view digits, bool full_number_mode) {
  if (full_number_mode) {
    if (digits.size() < kMinFoundDigits || digits.size() > kMaxPhoneDigits || same_digits(digits)) return std::nullopt;
    return std::string(digits);
  }
  if (!is_local_shaped(digits)) return std::nullopt;
  return std::string(digits.substr(digits.size() - 10));
}

// The digit groups of a text and the runs they join into, dates and times apart.
struct Layout {
  std::string_view text;
  std::vector<DigitGroup> groups;
  std::vector<bool> dated;
  std::vector<std::pair<size_t, size_t>> runs;  // first and last group of each run, in text order
  std::vector<bool> after_plus;                 // by group: a "+" stands before it, so a number begins there
  bool parts = false;                           // some gap between groups starts a number

  std::string digits(size_t first, size_t last) const {
    std::string out;
    for (size_t g = first; g <= last; ++g) out.append(text, groups[g].begin, groups[g].size());
    return out;
  }
  size_t digit_count(size_t first, size_t last) const {
    size_t n = 0;
    for (size_t g = first; g <= last; ++g) n += groups[g].size();
    return n;
  }
};

Layout layout_of(std::string_view text) {
  Layout l;
  l.text = text;
  for (size_t i = 0; i < text.size();) {
    if (!is_ascii_digit(text[i])) {
      ++i;
      continue;
    }
    DigitGroup group{i, i};
    while (group.end < text.size() && is_ascii_digit(text[group.end])) ++group.end;
    l.groups.push_back(group);
    i = group.end;
  }
  const std::vector<DigitGroup>& groups = l.groups;
  l.dated = date_and_time_groups(text, groups);
  // Whether the text before group i opens a bracket.
  std::vector<bool> bracket_open(groups.size());
  l.after_plus.resize(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const size_t gap_begin = i == 0 ? 0 : groups[i - 1].end;
    const std::string_view gap = text.substr(gap_begin, groups[i].begin - gap_begin);
    bracket_open[i] = gap.find('(') != std::string_view::npos;
    l.after_plus[i] = gap.find('+') != std::string_view::npos;
    if (i + 1 < groups.size())
      l.parts =
          l.parts || starts_a_number(text.substr(groups[i].end, groups[i + 1].begin - groups[i].end), bracket_open[i]);
  }
  // Whether group i joins group i + 1. A group between a dotted and a plain joiner ends a
  // number: "12.05.2024 900 111 22 33" is a date and a number.
  std::vector<Join> raw(groups.empty() ? 0 : groups.size() - 1);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = l.dated[i] || l.dated[i + 1] ? Join::None : groups_join(text, groups[i], groups[i + 1], bracket_open[i]);
  std::vector<bool> joins(raw.size());
  for (size_t i = 0; i < raw.size(); ++i)
    joins[i] = raw[i] != Join::None && !(i > 0 && raw[i - 1] != Join::None && raw[i - 1] != raw[i]);
  for (size_t first = 0; first < groups.size();) {
    size_t last = first;
    while (last < joins.size() && joins[last]) ++last;
    if (!l.dated[first]) l.runs.emplace_back(first, last);
    first = last + 1;
  }
  return l;
}

// The numbers within a run of joined groups that is no number as a whole: several side by side,
// or one beside a short number, a count or a sum ("8 900 111-22-33 2", "1 89001112266"). Of the
// ways to read it, the one of most numbers, then of most of this country's shape, then of
// fewest digits left out, then of fewest pieces. A group after a "+" is never left out.
std::vector<std::string> numbers_within(const Layout& l, size_t first, size_t last, bool full_number_mode) {
  struct Way {
    bool possible = false;
    size_t numbers = 0, local = 0, left_out = 0, pieces = 0;
    size_t from = 0;      // where the last piece begins
    bool number = false;  // the last piece is a number
    bool better_than(const Way& o) const {
      if (!o.possible) return true;
      if (numbers != o.numbers) return numbers > o.numbers;
      if (local != o.local) return local > o.local;
      if (left_out != o.left_out) return left_out < o.left_out;
      return pieces < o.pieces;
    }
  };
  const size_t n = last - first + 1;
  std::vector<Way> ways(n + 1);  // ways[k]: the groups first..first+k-1 read
  ways[0].possible = true;
  for (size_t end = 1; end <= n; ++end) {
    if (ways[end - 1].possible && !l.after_plus[first + end - 1]) {
      Way skip = ways[end - 1];
      skip.left_out += l.groups[first + end - 1].size();
      skip.pieces += 1;
      skip.from = end - 1;
      skip.number = false;
      ways[end] = skip;
    }
    size_t count = 0;
    for (size_t begin = end; begin-- > 0;) {
      count += l.groups[first + begin].size();
      if (count > kMaxPhoneDigits) break;
      if (!ways[begin].possible) continue;
      const std::string digits = l.digits(first + begin, first + end - 1);
      if (!accepted_digits(digits, full_number_mode)) continue;
      Way way = ways[begin];
      way.numbers += 1;
      way.local += is_local_shaped(digits) ? 1 : 0;
      way.pieces += 1;
      way.from = begin;
      way.number = true;
      if (way.better_than(ways[end])) ways[end] = way;
    }
  }
  std::vector<std::string> numbers;
  if (!ways[n].possible) return numbers;
  for (size_t end = n; end > 0; end = ways[end].from)
    if (ways[end].number)
      numbers.push_back(*accepted_digits(l.digits(first + ways[end].from, first + end - 1), full_number_mode));
  std::reverse(numbers.begin(), numbers.end());
  return numbers;
}

// Every number a run of groups holds as a stretch of whole groups.
void numbers_in_stretches(const Layout& l, size_t first, size_t last, bool full_number_mode,
                          std::vector<std::string>& out) {
  for (size_t begin = first; begin <= last; ++begin) {
    size_t count = 0;
    for (size_t end = begin; end <= last; ++end) {
      count += l.groups[end].size();
      if (count > kMaxPhoneDigits) break;
      if (auto number = accepted_digits(l.digits(begin, end), full_number_mode)) out.push_back(std::move(*number));
    }
  }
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
      exponent = exponent * 10 + static_cast<unsigned>(text[x++] - '0');
    if (x == digits_from || (x < text.size() && is_ascii_alnum(text[x]))) continue;
    if (exponent >= 9 && exponent <= 15) return std::string(text.substr(m, x - m));
  }
  return std::nullopt;
}

// The recipient of the program's own per-send line "HH:MM:SS , recipient"; the text otherwise.
std::string_view entry_of(std::string_view line) {
  const std::string_view separator = " , ";
  if (line.size() < 8 + separator.size() || line.substr(8, separator.size()) != separator) return line;
  for (const size_t i : std::array<size_t, 6>{0, 1, 3, 4, 6, 7})
    if (!is_ascii_digit(line[i])) return line;
  if (line[2] != ':' || line[5] != ':') return line;
  return line.substr(8 + separator.size());
}

// The identities found so far, each once at its firmest reading; the listed ones by where they
// stand in the text.
class Found {
 public:
  void add(std::string identity, Reading reading, size_t at = 0) {
    const size_t index = index_of(identity);
    if (index == items_.size()) {
      if (!index_.empty()) index_.emplace(identity, index);
      items_.push_back({{std::move(identity), reading}, at});
      // Most texts name a few: a search through them is quicker than a map until they are many.
      if (items_.size() == kSearched)
        for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].found.identity, i);
      return;
    }
    Item& item = items_[index];
    if (reading < item.found.reading || (reading == Reading::Listed && at < item.at)) {
      item.found.reading = std::min(item.found.reading, reading);
      item.at = reading == Reading::Listed ? at : item.at;
    }
  }
  bool lists_anyone() const {
    return std::any_of(items_.begin(), items_.end(), [](const Item& i) { return i.found.reading == Reading::Listed; });
  }
  std::vector<FoundRecipient> take() {
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
      if (a.found.reading != b.found.reading) return a.found.reading == Reading::Listed;
      return a.found.reading == Reading::Listed && a.at < b.at;
    });
    std::vector<FoundRecipient> out;
    out.reserve(items_.size());
    for (Item& item : items_) out.push_back(std::move(item.found));
    return out;
  }

 private:
  struct Item {
    FoundRecipient found;
    size_t at = 0;
  };
  static constexpr size_t kSearched = 16;
  size_t index_of(const std::string& identity) const {
    if (!index_.empty()) {
      const auto it = index_.find(identity);
      return it == index_.end() ? items_.size() : it->second;
    }
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].found.identity == identity) return i;
    return items_.size();
  }

  std::vector<Item> items_;
  std::unordered_map<std::string, size_t> index_;
};

// The listed numbers of a text whose links, addresses and labelled numbers are masked.
void add_listed_numbers(const Layout& l, bool full_number_mode, Found& found) {
  for (const auto& [first, last] : l.runs) {
    const size_t at = l.groups[first].begin;
    if (l.digit_count(first, last) <= kMaxPhoneDigits)
      if (auto number = accepted_digits(l.digits(first, last), full_number_mode)) {
        found.add(std::move(*number), Reading::Listed, at);
        continue;
      }
    if (first == last) continue;
    for (std::string& number : numbers_within(l, first, last, full_number_mode))
      found.add(std::move(number), Reading::Listed, at);
  }
}

// Whether a run of at least a phone's digits, no date or time, gave no number.
bool has_phone_like_digits(const Layout& l) {
  return std::any_of(l.runs.begin(), l.runs.end(), [&](const std::pair<size_t, size_t>& r) {
    return l.digit_count(r.first, r.second) >= kPhoneLikeDigits;
  });
}

// The text as an entry typed into the list.
void add_entry(std::string_view entry, bool full_number_mode, bool user_names, Found& found) {
  if (auto identity = typed_recipient(entry, full_number_mode, user_names))
    found.add(std::move(*identity), Reading::Spelled);
}

}  // namespace

TextRecipients find_recipients(std::string_view raw, bool full_number_mode, bool user_names, bool listed_only) {
  TextRecipients out;
  // Without digits, and without Latin letters where user names count, a text names no one.
  const bool digits = std::any_of(raw.begin(), raw.end(), is_ascii_digit);
  if (!digits && !(user_names && std::any_of(raw.begin(), raw.end(), is_ascii_letter))) return out;
  const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII holds no format characters.
  const std::string stripped = ascii ? std::string() : remove_format_chars(raw);
  const bool formats = !ascii && stripped.size() != raw.size();
  const std::string visible = trim_unicode(ascii ? raw : std::string_view(stripped));
  if (visible.empty()) return out;
  if (digits) out.exponent = number_with_exponent(visible);
  Found found;

  // Links, addresses and marked names: what they name is listed, and their digits are no number.
  std::string masked = visible;
  bool masking = false;
  // Links, addresses and names are written with Latin letters or "@".
  const bool latin =
      std::any_of(visible.begin(), visible.end(), [](char ch) { return is_ascii_letter(ch) || ch == '@'; });
  for (const Word& w : latin ? words_of(visible) : std::vector<Word>()) {
    if (const auto linked = phone_link_number(w.text)) {
      if (auto number = normalize_phone(*linked, full_number_mode))
        found.add(std::move(*number), Reading::Listed, w.begin);
    } else if (const auto name = telegram_link_name(w.text); name && is_telegram_name(*name)) {
      if (user_names) found.add(*telegram_name_identity(w.text), Reading::Listed, w.begin);
    } else if (w.text.size() > 1 && w.text.front() == '@' && is_telegram_name(w.text.substr(1))) {
      if (user_names) found.add(*telegram_name_identity(w.text), Reading::Listed, w.begin);
    } else if (!is_link_or_address(w.text)) {
      // A word with "_" or a digit in it is a user name more surely than a plain one.
      if (user_names && !listed_only && w.text.size() >= kMinWordName && is_telegram_name(w.text))
        found.add(*telegram_name_identity(w.text),
                  w.text.find_first_of("_0123456789") != std::string_view::npos ? Reading::Spelled : Reading::Word);
      continue;
    }
    mask(masked, w.begin, w.end);
    masking = true;
  }
  // Labels are words: a text of digits and signs has none.
  if (std::any_of(masked.begin(), masked.end(), [](char c) { return is_letter_byte(static_cast<unsigned char>(c)); })) {
    const std::string before = masked;
    mask_labelled_numbers(masked);
    masking = masking || masked != before;
  }

  const Layout listed = layout_of(masked);
  const bool plain_number = digits && is_number_only(visible) && !listed.parts &&
                            std::none_of(listed.dated.begin(), listed.dated.end(), [](bool d) { return d; });
  std::optional<std::string> whole;
  if (plain_number) {
    const auto count = static_cast<size_t>(std::count_if(visible.begin(), visible.end(), is_ascii_digit));
    whole = normalize_phone(visible, full_number_mode);
    if (full_number_mode && count > kMaxPhoneDigits) whole.reset();
  }
  if (whole) {
    found.add(std::move(*whole), Reading::Listed, 0);
  } else {
    add_listed_numbers(listed, full_number_mode, found);
  }
  const bool listed_anyone = found.lists_anyone();

  // What the text may mean beyond what a list takes: the entry it is (a plain number is the
  // number found), and every number a stretch of its digits makes, links, addresses and labels
  // notwithstanding.
  if (!listed_only) {
    if (!whole) {
      add_entry(entry_of(visible), full_number_mode, user_names, found);
      if (formats) add_entry(raw, full_number_mode, user_names, found);
    }
    if (digits) {
      std::vector<std::string> stretches;
      const Layout unmasked = masking ? layout_of(visible) : Layout{};
      const Layout& l = masking ? unmasked : listed;
      for (const auto& [first, last] : l.runs) numbers_in_stretches(l, first, last, full_number_mode, stretches);
      if (formats) {
        const Layout as_stored = layout_of(raw);
        for (const auto& [first, last] : as_stored.runs)
          numbers_in_stretches(as_stored, first, last, full_number_mode, stretches);
      }
      for (std::string& number : stretches) found.add(std::move(number), Reading::Spelled);
    }
  }

  out.unread_digits = !listed_anyone && has_phone_like_digits(listed);
  out.found = found.take();
  return out;
}

std::optional<std::string> typed_recipient(std::string_view entry, bool full_number_mode, bool user_names) {
  std::string identity = recipient_identity(entry, full_number_mode, user_names);
  const bool number = !identity.empty() && all_ascii_digits(identity);
  const bool name = user_names && identity.size() > 1 && identity.front() == '@' &&
                    is_telegram_name(std::string_view(identity).substr(1));
  if (!number && !name) return std::nullopt;
  return identity;
}

std::vector<std::string> listed_recipients(std::string_view text, bool full_number_mode, bool user_names) {
  std::vector<std::string> out;
  for (FoundRecipient& f : find_recipients(text, full_number_mode, user_names, true).found)
    if (f.reading == Reading::Listed) out.push_back(std::move(f.identity));
  return out;
}

}  // namespace ostrel::core
