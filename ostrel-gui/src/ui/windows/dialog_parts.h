// The pieces every dialog window shares: the common frame, header rows, links, rows and
// inner panels, and the form pieces of the settings windows.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/dialog_sizes.h"

namespace ostrel::gui::ui::windows {

// Begins a toolkit window with the common frame (no title bar, fixed, centred on the screen
// and moved by `offset`, white with a soft shadow). A height of 0 lets the height follow the
// content. Always pair with end_dialog().
void begin_dialog(const char* id, rules::DialogSize size, ImVec2 offset, bool* open);
void end_dialog();
// The screen's size in points.
ImVec2 screen_size();

// The header row: logo, title, optional subtitle and the close cross.
void header(std::string_view title, std::optional<std::string_view> subtitle, bool& close_requested);
// The row of header() alone, led by a square mark `side` points wide and `gap` before the title.
struct HeaderMark {
  enum class Kind : uint8_t { Logo, WarningTriangle } kind = Kind::Logo;
  float side = 28;
  float gap = 4;
};
void header_row(std::string_view title, std::optional<std::string_view> subtitle, bool& close_requested,
                HeaderMark mark);
// A title row of a dialog: an optional red icon, the title, the close cross at the right end.
void title_row(std::string_view title, bool& close_requested, std::optional<std::string_view> icon = std::nullopt);
// The frameless "×" that sets its window's close request, and its size.
void close_cross(bool& close_requested);
ImVec2 close_cross_size();
// A kit button of `preset` at the next place of a right-to-left row that closes its window.
void closing_button(kit::RightToLeft& row, std::string_view label, widgets::Preset preset, bool& close_requested);
// A button that is only its text, and its width.
widgets::Response text_button(std::string_view label, const kit::TextStyle& style);
float text_button_width(std::string_view label, const kit::TextStyle& style);
// A link of the dialogs: a text button at 13 points in the accent colour, its text in line
// with the text above.
widgets::Response link(std::string_view label);
// The width of a kit button (the presets share text size and margins).
float button_width(std::string_view label);
// The inner panel of the info windows; a height of 0 follows the content. Pair with
// end_inner_panel().
struct PanelMargins {
  float x = 14, y = 12;
};
// Rows inside dialogs (right ends through kit::RightToLeft): the height of the kit's
// buttons, and the cursor at x on a row so that an item `item_h` tall sits centred.
inline constexpr float kButtonHeight = 34;
void place_in_row(float x, float row_top, float row_h, float item_h);
// Ends a row that began at `start` (cursor position) and is `row_h` tall.
void end_row(ImVec2 start, float row_h);
// The inner panel that follows its content (margins 14).
inline constexpr kit::FrameStyle kInnerPanel{palette::kPanel, 1.0f, palette::kDivider, 12.0f, {14, 14, 14, 14}};
void begin_inner_panel(const char* id, PanelMargins margins, float height);
void end_inner_panel();

// --- Form pieces of the settings windows ---

// An upper-case caption (size 11, strong) and a gap of 6.
void caption(std::string_view text);
// A gap, a separator line `spacing` tall, a gap.
void divider(float above, float spacing, float below);
// A text in front of the next item of the row.
void row_text(std::string_view text, kit::TextStyle style);
// A check box whose text has the style.
bool check_box(const char* text, bool& value, kit::TextStyle style);
// A numeric drag field, speed 0.25, kept within [lo, hi] (a stored value outside the range
// is brought into it when drawn).
bool drag_value(const char* id, uint32_t& value, uint32_t lo, uint32_t hi);
bool drag_value(const char* id, uint16_t& value, uint16_t lo, uint16_t hi);
// Rows of drag fields: a leading text (empty: none), the fields with the texts between and
// after them.
struct DragField {
  const char* id;
  uint32_t& value;
  uint32_t lo, hi;
};
struct RowText {
  std::string_view text;
  kit::TextStyle style;
};
void drag_row(RowText lead, DragField field, RowText tail);
void drag_pair_row(RowText lead, DragField first, RowText between, DragField second, RowText tail);

}  // namespace ostrel::gui::ui::windows
