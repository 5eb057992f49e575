/*
 * Frame opens in its constructor and is closed by end() or by its destructor. An outer group
 * covers the whole frame and an inner group, placed at the margins, measures the content. While
 * the frame has a fixed width, the window's work and content-region right edges are narrowed to
 * the inner width and restored at end(). The fill and border are painted on the splitter's back
 * channel after the content has been drawn on the front one.
 */
#include "ui/kit/frame.h"

#include <imgui_internal.h>

#include <algorithm>

namespace ostrel::gui::ui::kit {

Frame::Frame(const FrameStyle& style, const FrameSize& size) : style_(style), size_(size) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  painter_ = window->DrawList;
  origin_ = ImGui::GetCursorScreenPos();
  float outer_width = size_.width;
  // kFullWidth takes the available width. Any other negative width is clamped to 0, which means
  // the width comes from the content.
  if (outer_width == kFullWidth) outer_width = std::max(0.0f, ImGui::GetContentRegionAvail().x);
  size_.width = std::max(0.0f, outer_width);

  splitter_.Split(painter_, 2);
  splitter_.SetCurrentChannel(painter_, 1);

  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos(ImVec2(origin_.x + style_.margin.left, origin_.y + style_.margin.top));
  ImGui::BeginGroup();
  if (size_.width > 0) {
    // The content sees the inner width as its available width (wrapping, right ends).
    content_width_ = std::max(0.0f, size_.width - style_.margin.left - style_.margin.right);
    limits_width_ = true;
    saved_work_max_x_ = window->WorkRect.Max.x;
    saved_content_max_x_ = window->ContentRegionRect.Max.x;
    window->WorkRect.Max.x = window->ContentRegionRect.Max.x = origin_.x + style_.margin.left + content_width_;
  }
}

Frame::~Frame() {
  // Closes the frame if end() has not been called yet. end() itself returns early when called
  // twice.
  if (open_) end();
}

ImRect Frame::end() {
  if (!open_) return {};
  open_ = false;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::EndGroup();
  const ImRect content(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The right edges are restored before anything else is drawn in the window; without this, later
  // items would wrap at the frame's inner width.
  if (limits_width_) {
    window->WorkRect.Max.x = saved_work_max_x_;
    window->ContentRegionRect.Max.x = saved_content_max_x_;
  }
  const float width = size_.width > 0 ? size_.width : content.Max.x - origin_.x + style_.margin.right;
  const float height =
      size_.height > 0 ? size_.height : std::max(size_.min_height, content.Max.y - origin_.y + style_.margin.bottom);
  const ImRect outer(origin_, ImVec2(origin_.x + width, origin_.y + height));

  splitter_.SetCurrentChannel(painter_, 0);
  fill_rounded_rect(painter_, outer, style_.rounding, style_.fill);
  stroke_rounded_rect(painter_, outer, style_.rounding, style_.border, style_.border_width);
  splitter_.Merge(painter_);

  // The Dummy of the outer size inside the outer group, which EndGroup then closes, makes the
  // frame the last item for SameLine and hover checks.
  ImGui::SetCursorScreenPos(origin_);
  ImGui::Dummy(outer.GetSize());
  ImGui::EndGroup();
  return outer;
}

}  // namespace ostrel::gui::ui::kit
