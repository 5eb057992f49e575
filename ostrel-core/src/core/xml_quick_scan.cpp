#include "core/xml_quick_scan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/utf8.h"

namespace ostrel::core {
namespace {

// Spreadsheet elements carry a handful of attributes; a tag with more goes to XmlStream, whose
// check for repeats does not compare each with all before it.
constexpr size_t kMaxAttributes = 64;

// Character classes of the bytes, looked up once each.
enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kPlainText = 8, kPlainValue = 16 };

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t k = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kSpace;
    const bool start = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':';
    if (start) k |= kNameStart;
    if (start || (c >= '0' && c <= '9') || c == '-' || c == '.') k |= kNameChar;
    // Text and attribute values as written, up to the next byte that needs a look of its own.
    if (c >= 0x20 && c < 0x80 && c != '&' && c != ']') k |= kPlainText;
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') k |= kPlainValue;
    t[static_cast<size_t>(c)] = k;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = make_classes();

bool has_class(char c, uint8_t k) { return (kClasses[static_cast<unsigned char>(c)] & k) != 0; }
bool is_space(char c) { return has_class(c, kSpace); }
bool is_name_char(unsigned char c) { return (kClasses[c] & kNameChar) != 0; }

bool is_xml_char(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Length of the well-formed UTF-8 character at `p` that XML allows in text as written, or 0.
// A carriage return counts as not allowed: XML turns line ends into line feeds.
size_t char_length(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' ? 1 : 0;
  // U+0080..U+07FF, all allowed: the letters of most alphabets.
  if (c >= 0xC2 && c <= 0xDF) return end - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80 ? 2 : 0;
  size_t len = 0;
  char32_t cp = 0;
  if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  return is_xml_char(cp) ? len : 0;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the reference that starts at s[0] == '&' to `out`, advancing it; the reference's
// length, or 0 when it is not a predefined entity or an allowed character reference. The
// character is never longer than its reference, so a value decodes within its own room.
size_t reference(std::string_view s, char*& out) {
  const size_t semi = s.substr(0, 13).find(';', 1);
  if (semi == std::string_view::npos) return 0;
  const std::string_view name = s.substr(1, semi - 1);
  if (name == "lt") {
    *out++ = '<';
  } else if (name == "gt") {
    *out++ = '>';
  } else if (name == "amp") {
    *out++ = '&';
  } else if (name == "quot") {
    *out++ = '"';
  } else if (name == "apos") {
    *out++ = '\'';
  } else if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t cp = 0;
    for (const char d : digits) {
      const int v = hex ? hex_digit(d) : (d >= '0' && d <= '9' ? d - '0' : -1);
      if (v < 0) return 0;
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
      if (cp > 0x10FFFF) return 0;
    }
    if (!is_xml_char(cp)) return 0;
    out = put_utf8(out, cp);
  } else {
    return 0;
  }
  return semi + 1;
}

// The local part of a name of `size` bytes: after its last ":".
const char* local_part(const char* name, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (name[i - 1] == ':') return name + i;
  }
  return name;
}

bool equals_ascii_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The inside of <?xml ...?>: version, then optionally a UTF-8 encoding and standalone.
bool plain_declaration(std::string_view d) {
  const char* names[] = {"version", "encoding", "standalone"};
  size_t next = 0;
  size_t i = 0;
  for (;;) {
    const size_t before = i;
    while (i < d.size() && is_space(d[i])) ++i;
    if (i == d.size()) return next > 0;
    if (i == before) return false;
    size_t end = i;
    while (end < d.size() && is_name_char(static_cast<unsigned char>(d[end]))) ++end;
    const std::string_view name = d.substr(i, end - i);
    while (next < 3 && name != names[next]) {
      if (next == 0) return false;  // the version comes first
      ++next;
    }
    if (next == 3) return false;
    i = end;
    while (i < d.size() && is_space(d[i])) ++i;
    if (i == d.size() || d[i] != '=') return false;
    ++i;
    while (i < d.size() && is_space(d[i])) ++i;
    if (i == d.size() || (d[i] != '"' && d[i] != '\'')) return false;
    const size_t close = d.find(d[i], i + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view value = d.substr(i + 1, close - i - 1);
    if (next == 0 && value != "1.0") return false;
    if (next == 1 && !equals_ascii_lower(value, "utf-8")) return false;
    if (next == 2 && value != "yes" && value != "no") return false;
    ++next;
    i = close + 1;
  }
}

}  // namespace

XmlQuickScan::Outcome XmlQuickScan::feed(const char* data, size_t size) {
  if (outcome_ != Outcome::Going) return outcome_;
  buf_.append(data, size);
  // A piece that did not end within the buffer is looked at again only once the buffer has
  // doubled, so a long piece costs time linear in its length.
  if (buf_.size() < retry_at_) return outcome_;
  return scan(false);
}

XmlQuickScan::Outcome XmlQuickScan::finish() {
  if (outcome_ != Outcome::Going) return outcome_;
  if (scan(true) != Outcome::Going) return outcome_;
  if (!root_seen_ || !open_starts_.empty() || pos_ != buf_.size()) outcome_ = Outcome::GaveUp;
  return outcome_;
}

XmlQuickScan::Outcome XmlQuickScan::scan(bool final) {
  retry_at_ = 0;
  for (;;) {
    Step step = Step::Done;
    if (!prolog_done_) {
      step = prolog();
    } else if (pos_ == buf_.size()) {
      break;
    } else if (buf_[pos_] != '<') {
      size_t lt = buf_.find('<', pos_);
      if (lt == std::string::npos) {
        if (!final) {
          // Hand over the text so far, so a long text never piles up in the buffer.
          const size_t safe = text_cut(pos_);
          if (safe == pos_) break;
          lt = safe;
        } else {
          lt = buf_.size();
        }
      }
      step = text(lt);
    } else if (pos_ + 1 == buf_.size()) {
      step = Step::NeedMore;
    } else if (buf_[pos_ + 1] == '/') {
      step = end_tag();
    } else if (buf_[pos_ + 1] == '?' || buf_[pos_ + 1] == '!') {
      step = Step::GiveUp;  // processing instructions, comments, CDATA, DOCTYPE
    } else {
      step = start_tag(final);
    }
    if (step == Step::NeedMore) {
      if (buf_.size() - pos_ > kMaxXmlTagBytes) {
        error_ = xml_tag_too_long();
        return outcome_ = Outcome::Failed;
      }
      if (!final) {
        retry_at_ = 2 * (buf_.size() - pos_);
        break;
      }
      step = Step::GiveUp;
    }
    if (step == Step::GiveUp) return outcome_ = Outcome::GaveUp;
    if (step == Step::Fail) return outcome_ = Outcome::Failed;
  }
  buf_.erase(0, pos_);
  pos_ = 0;
  return outcome_;
}

XmlQuickScan::Step XmlQuickScan::prolog() {
  const std::string_view s(buf_);
  size_t at = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  if (s.size() < at + 6) return Step::NeedMore;
  if (s.substr(at, 5) == "<?xml" && is_space(s[at + 5])) {
    const size_t close = s.find("?>", at);
    if (close == std::string_view::npos) return Step::NeedMore;
    if (!plain_declaration(s.substr(at + 5, close - at - 5))) return Step::GiveUp;
    at = close + 2;
  }
  pos_ = at;
  prolog_done_ = true;
  return Step::Done;
}

XmlQuickScan::Step XmlQuickScan::text(size_t end) {
  const char* p = buf_.data() + pos_;
  const char* const e = buf_.data() + end;
  if (open_starts_.empty()) {  // before or after the root: white space only
    for (; p < e; ++p) {
      if (!is_space(*p)) return Step::GiveUp;
    }
    pos_ = end;
    return Step::Done;
  }
  const char* run = p;
  while (p < e) {
    if (has_class(*p, kPlainText)) {
      ++p;
      continue;
    }
    const char c = *p;
    if (c == '&') {
      if (p > run && !emit(handler_.text(run, static_cast<size_t>(p - run)))) return Step::Fail;
      char decoded[4];
      char* w = decoded;
      const size_t n = reference(std::string_view(p, static_cast<size_t>(e - p)), w);
      if (n == 0) return Step::GiveUp;
      if (!emit(handler_.text(decoded, static_cast<size_t>(w - decoded)))) return Step::Fail;
      p += n;
      run = p;
      continue;
    }
    if (c == ']') {
      if (e - p >= 3 && p[1] == ']' && p[2] == '>') return Step::GiveUp;
      ++p;
      continue;
    }
    const size_t n = char_length(p, e);
    if (n == 0) return Step::GiveUp;
    p += n;
  }
  if (p > run && !emit(handler_.text(run, static_cast<size_t>(p - run)))) return Step::Fail;
  pos_ = end;
  return Step::Done;
}

size_t XmlQuickScan::text_cut(size_t from) const {
  // Keep back a tail that may be the start of a character, a reference or a "]]>".
  size_t cut = buf_.size() - std::min<size_t>(buf_.size() - from, 16);
  while (cut > from && (static_cast<unsigned char>(buf_[cut]) & 0xC0) == 0x80) --cut;
  for (size_t i = cut > from + 13 ? cut - 13 : from; i < cut; ++i) {
    if (buf_[i] == '&') {
      cut = i;
      break;
    }
  }
  while (cut > from && buf_[cut - 1] == ']') --cut;
  return cut;
}

size_t XmlQuickScan::name_end(size_t from) const {
  if (from >= buf_.size() || !has_class(buf_[from], kNameStart)) return from;
  const char* const b = buf_.data();
  size_t i = from + 1;
  while (i < buf_.size() && has_class(b[i], kNameChar)) ++i;
  return i;
}

char* XmlQuickScan::attribute_value(size_t from, size_t to, char* out) {
  const char* p = buf_.data() + from;
  const char* const e = buf_.data() + to;
  while (p < e) {
    const char* run = p;
    while (p < e && has_class(*p, kPlainValue)) ++p;
    std::memcpy(out, run, static_cast<size_t>(p - run));
    out += p - run;
    if (p == e) break;
    const char c = *p;
    if (c == '<' || c == '\r') return nullptr;
    if (c == '&') {
      const size_t n = reference(std::string_view(p, static_cast<size_t>(e - p)), out);
      if (n == 0) return nullptr;
      p += n;
      continue;
    }
    if (c == '\t' || c == '\n') {  // attribute values turn white space into blanks
      *out++ = ' ';
      ++p;
      continue;
    }
    const size_t n = char_length(p, e);
    if (n == 0) return nullptr;
    std::memcpy(out, p, n);
    out += n;
    p += n;
  }
  return out;
}

XmlQuickScan::Step XmlQuickScan::start_tag(bool final) {
  const std::string_view s(buf_);
  const size_t name_from = pos_ + 1;
  const size_t name_to = name_end(name_from);
  if (name_to == s.size()) return Step::NeedMore;
  if (name_to == name_from || (root_seen_ && open_starts_.empty())) return Step::GiveUp;
  // The names and values with their NULs take no more room than the tag takes in the buffer,
  // so they are written straight into scratch_ without a check of its size.
  if (scratch_.size() < s.size() - pos_ + 1) scratch_.resize(s.size() - pos_ + 1);
  char* const names = scratch_.data();
  const size_t name_size = name_to - name_from;
  std::memcpy(names, s.data() + name_from, name_size);
  names[name_size] = '\0';
  char* out = names + name_size + 1;
  attrs_.clear();
  size_t i = name_to;
  bool empty = false;
  for (;;) {
    size_t j = i;
    while (j < s.size() && is_space(s[j])) ++j;
    if (j == s.size()) return Step::NeedMore;
    if (s[j] == '>') {
      i = j + 1;
      break;
    }
    if (s[j] == '/') {
      if (j + 1 == s.size()) return Step::NeedMore;
      if (s[j + 1] != '>') return Step::GiveUp;
      empty = true;
      i = j + 2;
      break;
    }
    if (j == i) return Step::GiveUp;  // attributes are set apart by white space
    const size_t attr_to = name_end(j);
    if (attr_to == s.size()) return Step::NeedMore;
    if (attr_to == j) return Step::GiveUp;
    size_t k = attr_to;
    while (k < s.size() && is_space(s[k])) ++k;
    if (k == s.size()) return Step::NeedMore;
    if (s[k] != '=') return Step::GiveUp;
    ++k;
    while (k < s.size() && is_space(s[k])) ++k;
    if (k == s.size()) return Step::NeedMore;
    if (s[k] != '"' && s[k] != '\'') return Step::GiveUp;
    const size_t close = s.find(s[k], k + 1);
    if (close == std::string_view::npos) return final ? Step::GiveUp : Step::NeedMore;
    if (attrs_.size() >= 2 * kMaxAttributes) return Step::GiveUp;
    char* const attr = out;
    std::memcpy(attr, s.data() + j, attr_to - j);
    out += attr_to - j;
    *out++ = '\0';
    for (size_t a = 0; a < attrs_.size(); a += 2) {
      if (std::strcmp(attr, attrs_[a]) == 0) return Step::GiveUp;  // a repeated attribute
    }
    attrs_.push_back(attr);
    attrs_.push_back(out);
    out = attribute_value(k + 1, close, out);
    if (!out) return Step::GiveUp;
    *out++ = '\0';
    i = close + 1;
  }
  attrs_.push_back(nullptr);
  root_seen_ = true;
  pos_ = i;
  const char* local = local_part(names, name_size);
  if (!emit(handler_.start(local, attrs_.data()))) return Step::Fail;
  if (empty) return emit(handler_.end(local)) ? Step::Done : Step::Fail;
  open_starts_.push_back(open_names_.size());
  open_names_.append(names, name_size + 1);
  return Step::Done;
}

XmlQuickScan::Step XmlQuickScan::end_tag() {
  const std::string_view s(buf_);
  const size_t name_from = pos_ + 2;
  const size_t name_to = name_end(name_from);
  if (name_to == s.size()) return Step::NeedMore;
  if (name_to == name_from || open_starts_.empty()) return Step::GiveUp;
  size_t j = name_to;
  while (j < s.size() && is_space(s[j])) ++j;
  if (j == s.size()) return Step::NeedMore;
  if (s[j] != '>') return Step::GiveUp;
  const size_t open_at = open_starts_.back();
  const size_t open_size = open_names_.size() - open_at - 1;  // without its NUL
  const char* const open = open_names_.data() + open_at;
  if (name_to - name_from != open_size || std::memcmp(s.data() + name_from, open, open_size) != 0) {
    return Step::GiveUp;
  }
  pos_ = j + 1;
  const bool ok = emit(handler_.end(local_part(open, open_size)));
  open_names_.resize(open_at);
  open_starts_.pop_back();
  return ok ? Step::Done : Step::Fail;
}

bool XmlQuickScan::emit(Status status) {
  if (status.ok()) return true;
  error_ = std::move(status).error();
  return false;
}

}  // namespace ostrel::core
