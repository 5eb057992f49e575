// The main window's panels: side, top and bottom panels that each take their part of what is
// left of the window in the order they are added, and the central panel that takes the rest;
// white cards inside them; rows whose items sit on one middle line, placed from both ends.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "ui/assets/fonts.h"

namespace ostrel::gui::ui::panels {

struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Each begin is matched by end(). The first panel of a frame starts from the whole window.
void begin_left(const char* id, float width, ImU32 fill, Margins margins);
void begin_top(const char* id, float height, ImU32 fill, Margins margins);
// A top panel as high as its content (known from the frame before).
void begin_top_fitted(const char* id, ImU32 fill, Margins margins);
void begin_bottom(const char* id, float height, ImU32 fill, Margins margins);
void begin_central(const char* id, ImU32 fill, Margins margins);
void end();

// The part of the window no panel has taken yet in this frame.
ImRect free_rect();

struct CardLooks {
  ImU32 fill = 0;
  ImU32 border = 0;  // drawn when border_width > 0
  float border_width = 0;
  float radius = 0;
  ImVec2 padding;
};
// A card of the given size (0: the available size; with `fit_height` as high as its content).
void begin_card(const char* id, ImVec2 size, const CardLooks& looks, bool fit_height = false);
void end_card();

// One row across the available width of the current region, its items centred on a middle
// line; items are placed from the left end and, right to left, from the right end.
class Row {
 public:
  // `height` 0: the available height of the region.
  explicit Row(float height = 0, float spacing = 0);
  // Puts the cursor where an item of that size goes next at the left (right) end.
  void left(ImVec2 size);
  void right(ImVec2 size);
  void skip_left(float space) { left_ += space; }
  void skip_right(float space) { right_ -= space; }
  void set_spacing(float spacing) { spacing_ = spacing; }
  // Room left between the two ends.
  float room() const { return right_ - left_; }
  float middle() const { return middle_; }
  float left_edge() const { return left_; }
  float right_edge() const { return right_; }

 private:
  float left_, right_, middle_, spacing_;
  bool any_left_ = false, any_right_ = false;
};

// Text in a face, size and colour at the cursor, as one item.
void text(std::string_view text, FontFace face, float size, ImU32 colour);
ImVec2 text_size(std::string_view text, FontFace face, float size);
// Text centred in a rectangle, drawn without an item.
void text_in(ImDrawList* painter, const ImRect& rect, std::string_view text, FontFace face, float size, ImU32 colour);

}  // namespace ostrel::gui::ui::panels
