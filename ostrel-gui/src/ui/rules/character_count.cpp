/*
 * Counts the characters of UTF-8 text, one per decode step, and formats the count as "{} симв.".
 */
#include "ui/rules/character_count.h"

#include <fmt/format.h>

#include "core/utf8.h"

namespace ostrel::gui::ui::message {

size_t character_count(std::string_view text) {
  size_t count = 0;
  // count increases once per decode_next call, and the call advances i. For example, "aé" (3
  // bytes) counts 2.
  for (size_t i = 0; i < text.size(); ++count) core::decode_next(text, i);
  return count;
}

std::string character_count_text(std::string_view text) { return fmt::format("{} симв.", character_count(text)); }

}  // namespace ostrel::gui::ui::message
