#include "email_send/mime_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "core/base64.h"
#include "core/utf8.h"

namespace ostrel::gui::email_send::mime {
namespace {

constexpr size_t kFoldAt = 78;
constexpr size_t kLineLimit = 998;  // characters of a header line without its CRLF
constexpr size_t kLongestPlainWord = 60;
constexpr size_t kEncodedChunkBytes = 39;  // 52 base64 characters: words of 64 characters
constexpr size_t kParamSegment = 60;

// Writes space-separated tokens, folding before a token that would pass the column limit.
class FoldedLine {
 public:
  FoldedLine(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += ':';
    col_ = name.size() + 1;
    first_col_ = col_;
  }
  // `lead` is the white space written before the token; folding goes before it.
  void token(std::string_view t, std::string_view lead = " ") {
    if (col_ > first_col_ && col_ + lead.size() + t.size() > kFoldAt) {
      out_ += "\r\n";
      col_ = 0;
    }
    out_ += lead;
    out_ += t;
    col_ += lead.size() + t.size();
  }
  void end() { out_ += "\r\n"; }

 private:
  std::string& out_;
  size_t col_ = 0;
  size_t first_col_ = 0;
};

bool is_printable_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

bool is_atext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

// Splits UTF-8 text into chunks of at most `max` bytes without cutting a character. With
// `after_blank`, a chunk ends after a blank when one lies in its second half.
std::vector<std::string_view> utf8_chunks(std::string_view s, size_t max, bool after_blank) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = std::min(s.size(), start + max);
    while (end < s.size() && end > start && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    if (end == start) end = std::min(s.size(), start + max);  // not reachable for valid UTF-8
    if (after_blank && end < s.size()) {
      const size_t blank = s.substr(start, end - start).rfind(' ');
      if (blank != std::string_view::npos && blank >= (end - start) / 2) end = start + blank + 1;
    }
    out.push_back(s.substr(start, end - start));
    start = end;
  }
  return out;
}

// Encoded words of at most 64 characters. Decoders drop the folding white space between two
// encoded words, so the text's own blanks stay inside the words.
void encoded_words(FoldedLine& line, std::string_view text, bool after_blank) {
  for (const auto chunk : utf8_chunks(text, kEncodedChunkBytes, after_blank))
    line.token("=?UTF-8?B?" + core::base64_encode(chunk) + "?=");
}

// Plain ASCII that can go as it is: no encoded-word look-alikes, and no word or run of blanks
// too long to fold.
bool can_go_plain(std::string_view s) {
  if (!is_printable_ascii(s) || s.find("=?") != std::string_view::npos) return false;
  size_t word = 0;
  size_t blanks = 0;
  for (const char c : s) {
    word = c == ' ' ? 0 : word + 1;
    blanks = c == ' ' ? blanks + 1 : 0;
    if (word > kLongestPlainWord || blanks > kLongestPlainWord) return false;
  }
  return true;
}

}  // namespace

std::string header_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = core::decode_next(text, i);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
    core::append_utf8(out, control ? U' ' : cp);
  }
  return out;
}

void append_unstructured(std::string& out, std::string_view name, std::string_view text) {
  const std::string safe = header_safe_text(text);
  FoldedLine line(out, name);
  if (can_go_plain(safe)) {
    // Each word keeps the blanks before it; folding goes before those blanks.
    size_t i = 0;
    bool first = true;
    while (i < safe.size()) {
      size_t w = i;
      while (w < safe.size() && safe[w] == ' ') ++w;
      size_t e = w;
      while (e < safe.size() && safe[e] != ' ') ++e;
      std::string_view lead = std::string_view(safe).substr(i, w - i);
      if (first) lead = " ";  // leading blanks of the text are not kept
      line.token(std::string_view(safe).substr(w, e - w), lead);
      first = false;
      i = e;
    }
  } else {
    encoded_words(line, safe, false);
  }
  line.end();
}

void append_mailbox(std::string& out, std::string_view name, const Mailbox& mailbox) {
  FoldedLine line(out, name);
  std::string display = header_safe_text(mailbox.name);
  // Trim blanks; the phrase form collapses them anyway.
  while (!display.empty() && display.back() == ' ') display.pop_back();
  size_t lead = 0;
  while (lead < display.size() && display[lead] == ' ') ++lead;
  display.erase(0, lead);
  const std::string address = header_safe_text(mailbox.address);
  if (display.empty()) {
    line.token(address);
    line.end();
    return;
  }
  // Atoms go as they are when every one fits a folded line; a longer one is encoded.
  bool atoms = can_go_plain(display);
  for (const char c : display) atoms = atoms && (c == ' ' || is_atext(c));
  if (atoms && display.find("  ") == std::string::npos) {
    size_t i = 0;
    while (i < display.size()) {
      const size_t sp = display.find(' ', i);
      line.token(std::string_view(display).substr(i, sp == std::string::npos ? std::string::npos : sp - i));
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
  } else if (is_printable_ascii(display) && display.find("=?") == std::string::npos &&
             display.size() <= kLongestPlainWord) {
    std::string quoted = "\"";
    for (const char c : display) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
    line.token(quoted);
  } else {
    // Split after blanks where possible: some readers (Python's email package among them)
    // keep the folding white space between encoded words of a display name.
    encoded_words(line, display, true);
  }
  line.token("<" + address + ">");
  line.end();
}

std::vector<std::string> parameter(std::string_view name, std::string_view value) {
  const std::string safe = header_safe_text(value);
  if (is_printable_ascii(safe) && safe.size() <= kParamSegment && safe.find_first_of("\"\\") == std::string::npos)
    return {fmt::format("{}=\"{}\"", name, safe)};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> segments(1);
  for (const char ch : safe) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       (c != 0 && std::strchr("!#$&+-.^_`|~", c) != nullptr);
    const size_t width = plain ? 1 : 3;
    if (segments.back().size() + width > kParamSegment) segments.emplace_back();
    if (plain) {
      segments.back() += static_cast<char>(c);
    } else {
      segments.back() += '%';
      segments.back() += kHex[c >> 4];
      segments.back() += kHex[c & 15];
    }
  }
  if (segments.size() == 1) return {fmt::format("{}*=utf-8''{}", name, segments[0])};
  std::vector<std::string> out;
  for (size_t i = 0; i < segments.size(); ++i)
    out.push_back(fmt::format("{}*{}*={}{}", name, i, i == 0 ? "utf-8''" : "", segments[i]));
  return out;
}

void append_with_parameters(std::string& out, std::string_view name, std::string_view value,
                            const std::vector<std::string>& params) {
  out += name;
  out += ": ";
  out += value;
  for (const auto& p : params) {
    out += ";\r\n ";
    out += p;
  }
  out += "\r\n";
}

void append_url_list(std::string& out, std::string_view name, std::string_view value) {
  if (name.size() + 2 + value.size() <= kLineLimit) {
    append_raw(out, name, value);
    return;
  }
  out += name;
  out += ':';
  size_t col = name.size() + 1;
  for (size_t i = 0; i < value.size();) {
    const size_t n = std::min(value.size() - i, kFoldAt - 1 - std::min(col, kFoldAt - 2));
    out += ' ';
    out.append(value.substr(i, n));
    i += n;
    if (i < value.size()) out += "\r\n";
    col = 0;
  }
  out += "\r\n";
}

void append_raw(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::string format_date(core::SystemTime t) {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto secs = time_point_cast<seconds>(t);
  const core::LocalTime lt = core::to_local_time(secs);
  const int64_t local_days = days_from_civil(lt.year, static_cast<unsigned>(lt.month), static_cast<unsigned>(lt.day));
  const int64_t local_secs = local_days * 86400 + lt.hour * 3600 + lt.minute * 60 + lt.second;
  const int64_t offset_min = (local_secs - secs.time_since_epoch().count()) / 60;
  const int64_t abs_min = offset_min < 0 ? -offset_min : offset_min;
  const int64_t dow = ((local_days % 7) + 7) % 7;
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} {}{:02}{:02}", kDays[dow], lt.day, kMonths[lt.month - 1],
                     lt.year, lt.hour, lt.minute, lt.second, offset_min < 0 ? '-' : '+', abs_min / 60, abs_min % 60);
}

}  // namespace ostrel::gui::email_send::mime
