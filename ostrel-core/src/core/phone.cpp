/*
 * Checks and reshapes phone numbers. normalize_phone reduces raw input to the stored digits, and
 * format_phone_display renders a stored ten-digit number. The two builders put the country code in
 * front for messenger links and searches, unless full-number mode keeps the number as it stands.
 */
#include "core/phone.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/ascii.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {

bool is_telegram_username(std::string_view text) {
  const std::string t = trim_unicode(text);
  if (!t.empty() && t.front() == '@') return true;
  // Any ASCII letter anywhere counts, so "abc123" is a user name while "8 (912) 345" is not.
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
  // Compares decoded UTF-8 characters rather than bytes, so a repeated multi-byte character also
  // counts as all the same.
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
    // Every non-digit is dropped, including a leading "+", so "+7 (912) 345-67-89" gives
    // "79123456789".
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
  // Rejects filler such as "0000000000".
  if (all_same_digit(candidate)) return std::nullopt;
  return candidate;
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
  // A "+" already carried by the country code or a full number is not doubled. Otherwise code "7"
  // and "9123456789" give "+79123456789".
  if (!base.empty() && base.front() == '+') return base;
  return fmt::format("+{}", base);
}

}  // namespace ostrel::core
