/*
 * Splits the space right of x0 into the editor and preview column widths.
 */
#include "ui/rules/column_widths.h"

#include <algorithm>

namespace ostrel::gui::ui::messengers {

ColumnWidths column_widths(float x0, float window_right) {
  // For example, x0 = 100 and a right edge at 1120 give w = 1000, preview 330 and editor 654.
  const float w = std::max(window_right - 20 - x0, 320.0f);
  ColumnWidths out;
  out.preview = std::clamp(0.33f * w, 220.0f, 330.0f);
  out.editor = std::max(w - out.preview - 16, 180.0f);
  return out;
}

}  // namespace ostrel::gui::ui::messengers
