/*
 * Formats the counts of the journal and history info windows with fmt; the history's secondary
 * figures skip zeros and are joined by " · ".
 */
#include "ui/rules/info_texts.h"

#include <fmt/format.h>

#include <utility>

#include "ui/rules/plural.h"

namespace ostrel::gui::ui::rules {

std::string journal_subtitle(size_t lines) {
  // The word form for the count comes from plural_word, with the one, few and many forms in that
  // order.
  return fmt::format("{} {}", lines, plural_word(lines, "строка", "строки", "строк"));
}

std::string history_counts(uint64_t sent, uint64_t total, uint64_t failed) {
  return fmt::format("{} из {} · ошибок {}", sent, total, failed);
}

std::string history_other_counts(uint64_t unconfirmed, uint64_t not_reached, uint64_t skipped) {
  std::string text;
  for (const auto& [words, count] : {std::pair{"не подтверждено", unconfirmed},
                                     std::pair{"очередь не дошла", not_reached}, std::pair{"пропущено", skipped}})
    if (count != 0) text += fmt::format("{}{} {}", text.empty() ? "" : " · ", words, count);
  return text;
}

}  // namespace ostrel::gui::ui::rules
