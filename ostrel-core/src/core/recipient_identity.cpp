#include "core/recipient_identity.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/email_list.h"
#include "core/phone.h"
#include "core/unicode_text.h"

namespace ostrel::core {
namespace {

// The text without a leading "https://" or "http://" and "www.".
std::string_view without_scheme(std::string_view text) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (ascii_istarts_with(text, scheme)) text.remove_prefix(scheme.size());
  }
  if (ascii_istarts_with(text, "www.")) text.remove_prefix(4);
  return text;
}

// The value of the query parameter "phone" of a link.
std::optional<std::string_view> phone_parameter(std::string_view link) {
  // Only the part after the first "?" is searched; parameters are split at "&", and a "#" ends the
  // query.
  const size_t query = link.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  constexpr std::string_view kKey = "phone=";
  for (size_t at = query + 1; at < link.size();) {
    size_t end = link.find_first_of("&#", at);
    if (end == std::string_view::npos) end = link.size();
    const std::string_view param = link.substr(at, end - at);
    if (ascii_istarts_with(param, kKey)) {
      std::string_view value = param.substr(kKey.size());
      // The encoded plus is dropped: "phone=%2B79001112233" gives "79001112233".
      if (ascii_istarts_with(value, "%2B")) value.remove_prefix(3);
      return value;
    }
    if (end == link.size() || link[end] == '#') break;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> telegram_link_name(std::string_view text) {
  std::string_view rest = without_scheme(text);
  for (std::string_view host : {"t.me/", "telegram.me/"}) {
    if (!ascii_istarts_with(rest, host)) continue;
    rest.remove_prefix(host.size());
    // The name ends at the first "/", "?" or "#": "t.me/somebody/12" gives "somebody".
    return rest.substr(0, rest.find_first_of("/?#"));
  }
  return std::nullopt;
}

std::optional<std::string_view> phone_link_number(std::string_view text) {
  // A t.me link whose name begins with "+" leads to a phone: "t.me/+79001112233" gives
  // "+79001112233".
  if (const auto linked = telegram_link_name(text); linked && linked->starts_with('+')) return linked;
  // This scheme is not one without_scheme strips, so it is matched on the untouched text.
  if (ascii_istarts_with(text, "whatsapp://send")) return phone_parameter(text);
  const std::string_view rest = without_scheme(text);
  // The number is the first path segment after "wa.me/".
  if (ascii_istarts_with(rest, "wa.me/")) {
    const std::string_view path = rest.substr(6);
    return path.substr(0, path.find_first_of("/?#"));
  }
  for (std::string_view host : {"api.whatsapp.com/", "web.whatsapp.com/"})
    if (ascii_istarts_with(rest, host)) return phone_parameter(rest);
  return std::nullopt;
}

bool is_telegram_name(std::string_view name) {
  return !name.empty() && name.size() <= 32 && is_ascii_letter(name.front()) &&
         std::all_of(name.begin(), name.end(), [](char c) { return is_ascii_alnum(c) || c == '_'; });
}

std::optional<std::string> telegram_name_identity(std::string_view text) {
  const std::string trimmed = trim_unicode(text);
  // `name` views into `trimmed`, which lives to the end of the function; "@@Name" becomes "@name".
  std::string_view name = telegram_link_name(trimmed).value_or(trimmed);
  while (!name.empty() && name.front() == '@') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  return "@" + to_lower_unicode(name);
}

std::optional<std::string> entry_phone_number(std::string_view entry, bool full_number_mode) {
  const std::string trimmed = trim_unicode(entry);
  if (const auto linked = phone_link_number(trimmed)) return normalize_phone(*linked, full_number_mode);
  return normalize_phone(trimmed, full_number_mode);
}

std::string recipient_identity(std::string_view entry, bool full_number_mode, bool user_names) {
  const std::string trimmed = trim_unicode(entry);
  // A phone link always goes by its number, even when user names count; text that normalize_phone
  // cannot read stays as it is, trimmed.
  if (phone_link_number(trimmed) || !user_names || !is_telegram_username(trimmed)) {
    if (auto number = entry_phone_number(trimmed, full_number_mode)) return *number;
    return trimmed;
  }
  if (auto name = telegram_name_identity(trimmed)) return *name;
  return trimmed;
}

std::string email_identity(std::string_view address) {
  // ASCII has no format characters and folds as ASCII: most addresses need no case mapping.
  if (std::all_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    const size_t begin = address.find_first_not_of(" \t\n\v\f\r");
    // A blank address gives an empty identity.
    if (begin == std::string_view::npos) return {};
    const size_t end = address.find_last_not_of(" \t\n\v\f\r");
    return ascii_lower(address.substr(begin, end - begin + 1));
  }
  return to_lower_unicode(clean_email_address(address));
}

}  // namespace ostrel::core
