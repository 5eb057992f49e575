/*
 * Turns a typed WebDriver address into the canonical form the driver manager uses, and reads the
 * port back out of it. normalize_webdriver_url falls back to this browser's local default when the
 * text is empty, has no http or https scheme, or has no authority. Otherwise it adds this
 * browser's default port when none is given. It also moves a local address off the other browser's
 * default port, using listen_port_from_normalized and host_without_numeric_port. mask_url_password
 * stands apart and only hides a password for display.
 */
#include "driver_manager/address_rules.h"

#include <fmt/format.h>

#include <charconv>

#include "core/ascii.h"
#include "core/decimal_text.h"
#include "core/unicode_text.h"

namespace ostrel::gui::driver_manager {
namespace {

// Reads a decimal unsigned 16-bit number; an optional leading "+" is accepted.
bool read_u16(std::string_view s, uint16_t& out) {
  // On a failed parse, out is left unchanged and false is returned.
  const auto value = core::parse_unsigned_decimal<uint16_t>(s);
  if (value) out = *value;
  return value.has_value();
}

// The host part of an authority: the text after its last "@".
std::string_view host_part(std::string_view authority) {
  // Uses the last "@", so an "@" inside the user part stays out of the host.
  const size_t at = authority.rfind('@');
  return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

bool authority_has_port(std::string_view host) {
  // A bracketed IPv6 host has a port only when "]:" follows it; "[::1]" has none, "[::1]:4444" has
  // one.
  if (!host.empty() && host.front() == '[') return host.find("]:") != std::string_view::npos;
  const size_t colon = host.rfind(':');
  // An empty text after the colon counts as a port here.
  return colon != std::string_view::npos && core::all_ascii_digits(host.substr(colon + 1));
}

void strip_trailing_slashes(std::string& s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
}

std::string local_default(bool firefox) { return fmt::format("http://127.0.0.1:{}", default_driver_port(firefox)); }

}  // namespace

bool is_local_url(std::string_view url) {
  const std::string lower = core::ascii_lower(url);
  return lower.find("127.0.0.1") != std::string::npos || lower.find("localhost") != std::string::npos;
}

std::string normalize_webdriver_url(std::string_view typed, bool firefox) {
  const uint16_t own_port = default_driver_port(firefox);
  const uint16_t other_port = default_driver_port(!firefox);
  // Surrounding Unicode whitespace is removed before the scheme is checked.
  const std::string trimmed = core::trim_unicode(typed);
  if (trimmed.empty()) return local_default(firefox);

  std::string scheme;
  std::string_view rest;
  const std::string_view t = trimmed;
  // The scheme is matched case-insensitively and written back in lower case.
  if (core::ascii_istarts_with(t, "https://")) {
    scheme = "https";
    rest = t.substr(8);
  } else if (core::ascii_istarts_with(t, "http://")) {
    scheme = "http";
    rest = t.substr(7);
  } else {
    return local_default(firefox);
  }

  const size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  // The path keeps its leading "/"; with no slash, the path is empty.
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (authority.empty()) return local_default(firefox);

  const std::string_view host = host_part(authority);
  std::string result = authority_has_port(host) ? fmt::format("{}://{}{}", scheme, authority, path)
                                                : fmt::format("{}://{}:{}{}", scheme, authority, own_port, path);
  strip_trailing_slashes(result);

  if (is_local_url(result) && listen_port_from_normalized(result, firefox) == other_port) {
    std::string new_authority = host_without_numeric_port(host);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) new_authority = fmt::format("{}@{}", authority.substr(0, at), new_authority);
    result = fmt::format("{}://{}:{}{}", scheme, new_authority, own_port, path);
    strip_trailing_slashes(result);
  }
  return result;
}

uint16_t listen_port_from_normalized(std::string_view url, bool firefox) {
  const uint16_t fallback = default_driver_port(firefox);
  const std::string lower = core::ascii_lower(url);
  std::string_view rest;
  if (lower.rfind("http://", 0) == 0)
    rest = std::string_view(lower).substr(7);
  else if (lower.rfind("https://", 0) == 0)
    rest = std::string_view(lower).substr(8);
  else
    return fallback;

  const std::string_view host = host_part(rest.substr(0, rest.find('/')));
  uint16_t port = 0;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find("]:");
    if (close == std::string_view::npos) return fallback;
    return read_u16(host.substr(close + 2), port) ? port : fallback;
  }
  const size_t colon = host.rfind(':');
  if (colon == std::string_view::npos) return fallback;
  const std::string_view digits = host.substr(colon + 1);
  if (digits.empty() || !core::all_ascii_digits(digits)) return fallback;
  return read_u16(digits, port) ? port : fallback;
}

std::string host_without_numeric_port(std::string_view text) {
  // A bracketed host loses only what follows "]:", so the brackets stay.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find("]:");
    return std::string(close == std::string_view::npos ? text : text.substr(0, close + 1));
  }
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = text.substr(colon + 1);
    // Only an all-digit text after the last colon counts as a port; "host:abc" is returned as it
    // is.
    if (!digits.empty() && core::all_ascii_digits(digits)) return std::string(text.substr(0, colon));
  }
  return std::string(text);
}

std::string mask_url_password(std::string_view url) {
  const size_t scheme_end = url.find("://");
  const size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const size_t end = url.find_first_of("/?#", start);
  const std::string_view authority =
      url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const size_t colon = authority.find(':');
  if (colon == std::string_view::npos || colon > at) return std::string(url);
  // Keeps everything up to and including the first colon of the user part.
  std::string out(url.substr(0, start + colon + 1));
  out += "***";
  out += url.substr(start + at);
  return out;
}

}  // namespace ostrel::gui::driver_manager
