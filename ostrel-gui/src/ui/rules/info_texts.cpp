#include "ui/rules/info_texts.h"

#include <fmt/format.h>

#include "ui/rules/plural.h"

namespace ostrel::gui::ui::rules {

std::string journal_subtitle(size_t lines) {
  return fmt::format("{} {}", lines, plural_word(lines, "строка", "строки", "строк"));
}

std::string history_counts(uint64_t sent, uint64_t total, uint64_t failed) {
  return fmt::format("{} из {} · ошибок {}", sent, total, failed);
}

}  // namespace ostrel::gui::ui::rules
