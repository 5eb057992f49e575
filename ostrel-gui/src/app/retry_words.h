// The words of the retry control, shared by the status bar and the texts that name it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::gui::app {

// For a rest of `left`, `not_reached` of them not reached.
inline const char* retry_control_words(bool email, size_t left, uint64_t not_reached) {
  if (not_reached >= left) return "Дослать остальным";
  if (not_reached != 0) return "Повторить и дослать";
  return email ? "Повторить" : "Повторить неудачные";
}

}  // namespace ostrel::gui::app
