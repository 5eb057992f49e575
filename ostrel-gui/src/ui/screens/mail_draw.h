// Drawing steps shared by the e-mail and websites screens: sized text, framed regions whose
// height is known only after drawing, right-aligned rows, flat and bordered buttons.
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ui/assets/fonts.h"

namespace ostrel::gui::ui::mail_draw {

struct Margins {
  float left, right, top, bottom;
};

struct FrameStyle {
  ImU32 fill = 0;
  ImU32 border = 0;  // 0: none
  float border_width = 1.0f;
  float radius = 0.0f;
  Margins margins{0, 0, 0, 0};
  float width = 0.0f;       // outer width; 0: as wide as the content
  float min_height = 0.0f;  // outer minimum height
};

// Draws fill and border behind what is drawn between begin and end.
class Frame {
 public:
  explicit Frame(const FrameStyle& style);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // The width left for content inside the margins (when the frame has a width).
  float content_width() const { return content_width_; }
  // The right edge of the content, in screen coordinates (frames with a width).
  float content_right() const { return start_.x + style_.margins.left + content_width_; }

 private:
  FrameStyle style_;
  ImVec2 start_;
  float content_width_ = 0;
  ImDrawListSplitter splitter_;
};

// A panel filling the current window: its fill behind everything, the cursor inside the margins.
// Returns the left edge and the width inside the margins.
struct PanelArea {
  float left, top, width, height;
};
PanelArea begin_panel(ImU32 fill, const Margins& margins);

// Lays items of known size left to right, starting a new line when the next would pass `right`.
class WrapRow {
 public:
  WrapRow(float right, float spacing_x, float spacing_y);
  // Moves the cursor to where an item of this size goes.
  void place(ImVec2 size);

 private:
  float left_, right_, spacing_x_, spacing_y_;
  float x_, y_, line_height_ = 0;
  bool first_ = true;
};

// Vertical space.
void space(float height);

// Text at a size and colour, in the face given.
void text(std::string_view text, float size, ImU32 colour, FontFace face = FontFace::Proportional);
void text_wrapped(std::string_view text, float size, ImU32 colour, float wrap_width);
ImVec2 text_size(std::string_view text, float size, FontFace face = FontFace::Proportional);

// Pushes the font nearest the size; pop with ImGui::PopFont.
void push_font(float size, FontFace face = FontFace::Proportional);

struct ButtonStyle {
  float text_size = 12.0f;
  ImU32 text = 0;
  ImU32 fill = 0;  // 0: transparent
  ImU32 border = 0;
  float radius = 0;
  ImVec2 size{0, 0};  // 0: from the text and the theme's margins
  float min_height = 0;
  bool strong = false;
};
bool button(const char* label, const ButtonStyle& style);
ImVec2 button_size(const char* label, const ButtonStyle& style);

// The presets of the widget kit used here.
bool small_bordered_button(const char* label);
bool secondary_button(const char* label, float width = 0);

// A segmented control: the index clicked in this frame.
std::optional<size_t> segment(const char* id, std::span<const std::pair<const char*, bool>> items, size_t selected);

// A multi-line field bound to the text, with a hint while it is empty.
bool multiline_with_hint(const char* label, const char* hint, std::string& text, ImVec2 size);

// Puts the cursor on the current row so that an item `width` wide ends at `right` (screen x).
void align_right(float width, float right);

}  // namespace ostrel::gui::ui::mail_draw
