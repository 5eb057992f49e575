// Texts of the info windows that are filled from the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::gui::ui::rules {

// "{} строка", "{} строки" or "{} строк" for the count.
std::string journal_subtitle(size_t lines);
// "{sent} из {total} · ошибок {failed}".
std::string history_counts(uint64_t sent, uint64_t total, uint64_t failed);
// The figures of a history entry that are no errors, those not 0: "не подтверждено {}",
// "очередь не дошла {}", "пропущено {}" joined by " · "; empty when all are 0.
std::string history_other_counts(uint64_t unconfirmed, uint64_t not_reached, uint64_t skipped);

}  // namespace ostrel::gui::ui::rules
