/*
 * Turns what the user typed into the recipients input into the masked "+7(...)" form and decides
 * when the input must be replaced. It also says when an input names nobody.
 */
#include "ui/rules/phone_input.h"

#include "core/ascii.h"
#include "core/phone.h"
#include "core/unicode_text.h"
#include "ui/rules/plural.h"

namespace ostrel::gui::ui::recipients {

std::string format_phone_mask(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (core::is_ascii_digit(c)) digits += c;
  }
  // Only one leading digit is dropped: "89001234567" becomes "9001234567", while "9001234567"
  // keeps all ten.
  if (!digits.empty() && (digits.front() == '7' || digits.front() == '8')) digits.erase(0, 1);
  if (digits.size() > 10) digits.resize(10);
  if (digits.empty()) return {};

  const std::string_view d = digits;
  // Each group is added only once enough digits exist, e.g. "900123" gives "+7(900)123" and
  // "90012345" gives "+7(900)123-45".
  std::string out = "+7(";
  out += d.substr(0, 3);
  if (d.size() > 3) {
    out += ')';
    out += d.substr(3, 3);
  }
  if (d.size() > 6) {
    out += '-';
    out += d.substr(6, 2);
  }
  if (d.size() > 8) {
    out += '-';
    out += d.substr(8, 2);
  }
  return out;
}

std::string_view plural_nomer(uint64_t count) { return rules::plural_word(count, "номер", "номера", "номеров"); }

std::optional<std::string> masked_input(std::string_view typed, bool full_number_mode) {
  if (full_number_mode || core::is_telegram_username(typed)) return std::nullopt;
  // Masking a lone 7 or 8 would drop its only digit and give the empty text, so the prefix is
  // returned instead.
  if (typed == "7" || typed == "8") return std::string(kMaskPrefix);
  std::string masked = format_phone_mask(typed);
  // Unchanged text returns nothing, so the caller leaves the input alone. "+7(" masks to empty
  // (its 7 is dropped), which clears the field.
  if (masked == typed) return std::nullopt;
  return masked;
}

bool names_no_recipient(std::string_view input) { return input == kMaskPrefix || core::trim_unicode(input).empty(); }

}  // namespace ostrel::gui::ui::recipients
