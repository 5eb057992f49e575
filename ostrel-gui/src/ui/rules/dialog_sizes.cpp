/*
 * Computes dialog sizes by taking a margin off the screen size and clamping the result. Sizes
 * taking only the screen height use a fixed width.
 */
#include "ui/rules/dialog_sizes.h"

#include <algorithm>

namespace ostrel::gui::ui::rules {

DialogSize journal_window_size(float sw, float sh) {
  // For example, a 1280 by 720 screen gives 1120 and 590, clamped to 640 by 560.
  return {std::clamp(sw - 160, 360.0f, 640.0f), std::clamp(sh - 130, 280.0f, 560.0f)};
}
DialogSize error_window_size(float sw, float sh) {
  return {std::clamp(sw - 160, 380.0f, 660.0f), std::clamp(sh - 140, 280.0f, 520.0f)};
}
DialogSize all_recipients_window_size(float sw, float sh) {
  return {std::clamp(sw - 200, 360.0f, 560.0f), std::clamp(sh - 160, 300.0f, 540.0f)};
}
DialogSize history_window_size(float sh) { return {560, std::clamp(sh - 150, 300.0f, 560.0f)}; }
DialogSize smtp_window_size(float sh) { return {440, std::clamp(sh - 120, 400.0f, 640.0f)}; }
DialogSize all_emails_window_size(float sh) { return {460, std::clamp(sh - 140, 300.0f, 560.0f)}; }

// For example, a 300-point window with 220 reserved gives 80, raised to 120.
float inner_panel_height(float window_h, float reserved) { return std::max(window_h - reserved, 120.0f); }

}  // namespace ostrel::gui::ui::rules
