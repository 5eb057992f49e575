#include "core/recipient_identity.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/email_list.h"
#include "core/phone.h"
#include "core/unicode_text.h"

namespace ostrel::core {
std::optional<std::string_view> telegram_link_name(std::string_view text) {
  std::string_view rest = text;
  for (std::string_view scheme : {"https://", "http://"}) {
    if (ascii_istarts_with(rest, scheme)) rest.remove_prefix(scheme.size());
  }
  if (ascii_istarts_with(rest, "www.")) rest.remove_prefix(4);
  for (std::string_view host : {"t.me/", "telegram.me/"}) {
    if (!ascii_istarts_with(rest, host)) continue;
    rest.remove_prefix(host.size());
    return rest.substr(0, rest.find_first_of("/?#"));
  }
  return std::nullopt;
}

std::optional<std::string> telegram_name_identity(std::string_view text) {
  const std::string trimmed = trim_unicode(text);
  std::string_view name = telegram_link_name(trimmed).value_or(trimmed);
  while (!name.empty() && name.front() == '@') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  return "@" + to_lower_unicode(name);
}

std::string recipient_identity(std::string_view entry, bool full_number_mode, bool user_names) {
  if (user_names && is_telegram_username(entry)) {
    const std::string trimmed = trim_unicode(entry);
    // A t.me/+7… link names a number.
    if (const auto linked = telegram_link_name(trimmed); linked && linked->starts_with('+')) {
      if (auto number = normalize_phone(*linked, full_number_mode)) return *number;
    }
    if (auto name = telegram_name_identity(trimmed)) return *name;
    return trimmed;
  }
  if (auto number = normalize_phone(entry, full_number_mode)) return *number;
  return trim_unicode(entry);
}

std::string email_identity(std::string_view address) {
  // ASCII has no format characters and folds as ASCII: most addresses need no case mapping.
  if (std::all_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    const size_t begin = address.find_first_not_of(" \t\n\v\f\r");
    if (begin == std::string_view::npos) return {};
    const size_t end = address.find_last_not_of(" \t\n\v\f\r");
    return ascii_lower(address.substr(begin, end - begin + 1));
  }
  return to_lower_unicode(clean_email_address(address));
}

}  // namespace ostrel::core
