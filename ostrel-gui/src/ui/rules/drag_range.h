// Ranges of the numeric drag values and the clamp applied before they are drawn, so a stored
// value out of range (a hand-edited config.toml) is shown, and later saved, within the range.
#pragma once

#include <cstdint>

namespace ostrel::gui::ui::rules {

struct DragRange {
  uint32_t min;
  uint32_t max;
};

// Seconds of the Avito pause, "от" and "до".
inline constexpr DragRange kAvitoPauseRange{1, 3600};
// The Avito message limit.
inline constexpr DragRange kAvitoLimitRange{1, 100000};

// The value moved into the range (an empty range gives its minimum).
uint32_t clamp_to_range(uint32_t value, DragRange range);

// Clamps in place; whether the value changed.
bool keep_in_range(uint32_t& value, DragRange range);

}  // namespace ostrel::gui::ui::rules
