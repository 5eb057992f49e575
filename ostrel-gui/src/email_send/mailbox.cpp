/*
 * Parses e-mail addresses and "Name <address>" mailboxes into a Mailbox. parse_mailbox trims the
 * text, splits off a display name when the text ends in '>', and hands the bracketed part, or the
 * whole text, to parse_address. parse_address then checks for emptiness, UTF-8 validity, blanks
 * and controls, exactly one '@', the 64-byte local-part bound, and finally the local part and each
 * domain label. Errors are Russian texts that quote the trimmed address.
 */
#include "email_send/mailbox.h"

#include <fmt/format.h>

#include <cstring>

#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::gui::email_send {
namespace {

constexpr size_t kLongestLocalPart = 64;

// Bytes 0x80 and up count as atext, so UTF-8 local parts pass. Control bytes are refused earlier,
// by has_space_or_control.
bool is_atext(unsigned char c) {
  if (c >= 0x80) return true;  // UTF-8 (RFC 6532)
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

// The view must not be empty, since front() and back() are called on it; parse_address rejects an
// empty local part first. Example: "a.b" passes, while ".a", "a." and "a..b" fail.
bool valid_local_part(std::string_view s) {
  if (s.front() == '.' || s.back() == '.' || s.find("..") != std::string_view::npos) return false;
  for (const char c : s)
    if (c != '.' && !is_atext(static_cast<unsigned char>(c))) return false;
  return true;
}

// A label is 1 to 63 bytes of ASCII letters, digits, hyphens or non-ASCII bytes, and does not
// start or end with a hyphen.
bool valid_label(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (const char ch : label) {
    const auto c = static_cast<unsigned char>(ch);
    const bool ok = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Walks the dot-separated labels. A leading, trailing or doubled dot yields an empty label, which
// valid_label rejects, so "example.com." fails. For "mail.example.com" the labels are "mail",
// "example" and "com"; the last one is taken when find returns npos.
bool valid_domain(std::string_view d) {
  if (d.size() > 253) return false;
  size_t start = 0;
  while (true) {
    const size_t dot = d.find('.', start);
    if (!valid_label(d.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Works on decoded code points rather than bytes, so C1 controls (0x80 to 0x9F) and multi-byte
// Unicode white space are caught along with ASCII ones.
bool has_space_or_control(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const char32_t cp = core::decode_next(s, i);
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || core::is_unicode_white_space(cp)) return true;
  }
  return false;
}

// Strips one pair of enclosing quotes and drops each backslash escape, keeping the escaped
// character. For example, "A \"B\"" in quotes gives A "B". A backslash just before the closing
// quote is kept as is.
std::string unquote(std::string_view name) {
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return std::string(name);
  std::string out;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    if (name[i] == '\\' && i + 2 < name.size()) ++i;
    out += name[i];
  }
  return out;
}

}  // namespace

core::Result<std::string> parse_address(std::string_view text) {
  const std::string addr = core::trim_unicode(text);
  if (addr.empty()) return core::make_error("пустой адрес");
  if (!core::is_valid_utf8(addr)) return core::make_error("адрес не в кодировке UTF-8");
  if (has_space_or_control(addr)) return core::make_error("пробел или управляющий символ в адресе");
  // The order of the checks decides which message the user sees: "a b@c" is reported for its
  // blank, not for its '@'.
  const size_t at = addr.find('@');
  if (at == std::string::npos) return core::make_error(fmt::format("нет символа «@» в адресе «{}»", addr));
  if (addr.find('@', at + 1) != std::string::npos)
    return core::make_error(fmt::format("больше одного «@» в адресе «{}»", addr));
  const std::string_view local = std::string_view(addr).substr(0, at);
  const std::string_view domain = std::string_view(addr).substr(at + 1);
  if (local.empty()) return core::make_error(fmt::format("пустое имя до «@» в адресе «{}»", addr));
  if (domain.empty()) return core::make_error(fmt::format("пустой домен в адресе «{}»", addr));
  // RFC 5321's bound, which also keeps every address header within one line.
  if (local.size() > kLongestLocalPart)
    return core::make_error(fmt::format("имя до «@» длиннее {} байт в адресе «{}»", kLongestLocalPart, addr));
  if (!valid_local_part(local)) return core::make_error(fmt::format("недопустимое имя до «@» в адресе «{}»", addr));
  if (!valid_domain(domain)) return core::make_error(fmt::format("недопустимый домен в адресе «{}»", addr));
  return addr;
}

core::Result<Mailbox> parse_mailbox(std::string_view text) {
  const std::string s = core::trim_unicode(text);
  // Text ending in '>' is read as name plus bracketed address. rfind takes the last '<', so any
  // earlier '<' stays in the name.
  if (!s.empty() && s.back() == '>') {
    const size_t open = s.rfind('<');
    if (open == std::string::npos) return core::make_error("нет «<» перед адресом");
    OSTREL_TRY(std::string address, parse_address(std::string_view(s).substr(open + 1, s.size() - open - 2)));
    // The name is trimmed before unquoting, so blanks inside the quotes survive.
    return Mailbox{unquote(core::trim_unicode(std::string_view(s).substr(0, open))), std::move(address)};
  }
  OSTREL_TRY(std::string address, parse_address(s));
  return Mailbox{"", std::move(address)};
}

}  // namespace ostrel::gui::email_send
