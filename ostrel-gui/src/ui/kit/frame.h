// Frames: a fill, a border and corner radii with inner margins around content whose size
// is known only once it is drawn (cards, chips, pills, banners). The content goes to the
// front channel of the window's painter; the frame is painted behind it at the end.
//
//   {
//     kit::Frame card(kit::kWhiteCard, {.width = 420});
//     ... content, laid out from the inner top left corner ...
//   }  // or card.end(): the frame becomes the last item (SameLine and hovering work on it)
#pragma once

#include <imgui.h>

struct ImRect;

#include "ui/kit/paint.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::kit {

struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct FrameStyle {
  ImU32 fill = 0;
  float border_width = 0;
  ImU32 border = 0;
  CornerRadii rounding;
  Margins margin;
};

// The white card of the screens: fill #FFFFFF, 1-point #E9EDF4 border, radius 14,
// margins 20/20/18/18.
inline constexpr FrameStyle kWhiteCard{palette::kCard, 1.0f, palette::kCardBorder, 14.0f, {20, 20, 18, 18}};

// The outer size of a frame; 0 takes it from the content.
struct FrameSize {
  float width = 0;       // > 0 exact outer width; kFullWidth: the available width
  float height = 0;      // > 0 exact outer height
  float min_height = 0;  // least outer height when the height comes from the content
};
inline constexpr float kFullWidth = -1.0f;

class Frame {
 public:
  explicit Frame(const FrameStyle& style, const FrameSize& size = {});
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Paints the frame behind the content and ends it; returns its outer rectangle.
  ImRect end();

  // Width inside the margins, when the frame's width is given (0 otherwise).
  float content_width() const { return content_width_; }
  ImVec2 origin() const { return origin_; }

 private:
  FrameStyle style_;
  FrameSize size_;
  ImVec2 origin_;
  float content_width_ = 0;
  float saved_work_max_x_ = 0, saved_content_max_x_ = 0;
  bool limits_width_ = false;
  bool open_ = true;
  ImDrawList* painter_ = nullptr;
  ImDrawListSplitter splitter_;
};

}  // namespace ostrel::gui::ui::kit
