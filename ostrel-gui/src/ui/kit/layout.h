// Layout the toolkit lacks: groups placed from a row's right end, wrapping rows, centred
// items. Each takes the sizes of its items before they are drawn (widgets::button_size,
// kit::text_size), or remembers the size an item had in the previous frame.
#pragma once

#include <imgui.h>

namespace ostrel::gui::ui::kit {

// Items added from the right end of the row leftwards, each vertically centred on the
// row (top-aligned when the row height is 0). The row starts at the cursor.
//
//   kit::RightToLeft group(8, row_height);
//   group.place(widgets::button_size("Помощь", ghost)); widgets::ghost_button("Помощь");
class RightToLeft {
 public:
  explicit RightToLeft(float spacing, float row_height = 0.0f);
  // Right end at `right` (screen x) instead of the available width's end.
  RightToLeft(float spacing, float row_height, float right);
  // Moves the cursor so that an item of this size ends at the current right end.
  void place(ImVec2 size);
  // Left edge of the items placed so far.
  float left() const { return right_ + spacing_; }

 private:
  float spacing_, row_height_, top_, right_;
  bool first_ = true;
};

// Items placed left to right, starting a new row when the next one does not fit in the
// available width. `end()` moves the cursor below the last row.
class WrapRow {
 public:
  explicit WrapRow(ImVec2 spacing);
  ~WrapRow();
  // Places the cursor for an item of this size.
  void place(ImVec2 size);
  // For items whose size is known only after drawing: places it with the size it had in
  // the previous frame, and end_item() records the drawn size (a change asks for one
  // more frame, see kit::animation_running).
  void begin_item(ImGuiID id);
  void end_item(ImGuiID id);
  void end();

 private:
  ImVec2 spacing_, origin_, cursor_;
  float right_ = 0, row_height_ = 0;
  bool open_ = true;
};

// Moves the cursor so that an item this wide is centred in the available width.
void centre_next(float width);

// Limits the width of a section body to the viewport's work area (the bodies of the central
// panel apply it at their start).
void clamp_central_width();

}  // namespace ostrel::gui::ui::kit
