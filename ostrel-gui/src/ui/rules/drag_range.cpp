/*
 * Clamps stored drag values into their range; keep_in_range also reports whether the value
 * changed.
 */
#include "ui/rules/drag_range.h"

namespace ostrel::gui::ui::rules {

uint32_t clamp_to_range(uint32_t value, DragRange range) {
  // With {1, 3600}, 0 gives 1 and 5000 gives 3600. A range whose max is below its min always gives
  // its min.
  if (value <= range.min || range.max < range.min) return range.min;
  if (value > range.max) return range.max;
  return value;
}

bool keep_in_range(uint32_t& value, DragRange range) {
  const uint32_t clamped = clamp_to_range(value, range);
  // An unchanged value is left untouched and reported as false.
  if (clamped == value) return false;
  value = clamped;
  return true;
}

}  // namespace ostrel::gui::ui::rules
