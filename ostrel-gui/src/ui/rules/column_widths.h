// The widths of the messengers body's two columns, editor and preview.
#pragma once

namespace ostrel::gui::ui::messengers {

struct ColumnWidths {
  float editor = 0;
  float preview = 0;
};

// For columns starting at x0 in a window whose right edge is at window_right: a third of
// the width for the preview (220 to 330), the rest less 16 for the editor (at least 180).
ColumnWidths column_widths(float x0, float window_right);

}  // namespace ostrel::gui::ui::messengers
