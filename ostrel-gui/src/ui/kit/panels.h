// The main window's panels: side, top and bottom panels that each take their part of what is
// left of the window in the order they are added, and the central panel that takes the rest;
// rows whose items sit on one middle line, placed from the left.
#pragma once

#include <imgui.h>

struct ImRect;

#include <string_view>

#include "ui/kit/frame.h"
#include "ui/kit/text.h"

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

// The outer size of a card that fills the rest of the current region.
kit::FrameSize fill_region();

// Items placed from the cursor rightwards, each centred on the row's middle line (the
// left-hand counterpart of kit::RightToLeft).
class LeftToRight {
 public:
  LeftToRight(float spacing, float row_height);
  void place(ImVec2 size);
  void skip(float space) { x_ += space; }
  // Where the next item starts.
  float x() const { return x_; }

 private:
  float spacing_, top_, row_height_, x_;
  bool first_ = true;
};

// Text centred in a rectangle, painted without an item.
void paint_centred_text(ImDrawList* painter, const ImRect& rect, std::string_view text, const kit::TextStyle& style);

}  // namespace ostrel::gui::ui::panels
