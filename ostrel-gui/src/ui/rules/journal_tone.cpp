/*
 * Sorts a journal line into a tone by prefix and substring checks tried in a fixed order; the
 * first check that matches decides.
 */
#include "ui/rules/journal_tone.h"

namespace ostrel::gui::ui::rules {

JournalTone journal_tone(std::string_view line) {
  const auto has = [&](std::string_view word) { return line.find(word) != std::string_view::npos; };
  if (line.starts_with("Отказ")) return JournalTone::Failure;
  // Failure words are checked before success ones, so "Отправлено, но ошибка" is a Failure.
  if (has("Ошибка") || has("ошибка") || has("Не удалось")) return JournalTone::Failure;
  if (line.starts_with("Отправлено") || has("доставлено")) return JournalTone::Success;
  if (line.starts_with("✓") || line.starts_with("Проверка OK")) return JournalTone::Success;
  if (line.starts_with("[") || line.starts_with("▶")) return JournalTone::Heading;
  return JournalTone::Plain;
}

}  // namespace ostrel::gui::ui::rules
