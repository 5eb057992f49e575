/*
 * Gives small form helpers: a multi-line field with a hint, the size of a segmented control before
 * it is drawn, a caption row with a count at its right end, a text-only button style, and vertical
 * centring on a row. They move the cursor directly and finish with a Dummy, so the next item
 * follows the tallest piece.
 */
#include "ui/kit/form_fields.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/layout.h"
#include "ui/kit/text.h"
#include "ui/kit/wrapped_field.h"

namespace ostrel::gui::ui::kit {
namespace {}  // namespace

bool multiline_with_hint(const char* label, const char* hint, std::string& text, ImVec2 size) {
  return wrapped_multiline(label, hint, text, size);
}

ImVec2 segment_size(std::span<const widgets::SegmentItem> items) {
  // As widgets::segment lays it out: margin 3 around items 26 high, each its text + 28 wide.
  float width = 6;
  // Example: two items with text widths 40 and 50.2 give 6 + (40 + 28) + (51 + 28) = 153 wide and
  // 32 high. Each text width is rounded up.
  for (const widgets::SegmentItem& item : items) width += std::ceil(text_size(item.text, {12.5f, 0}).x) + 28;
  return ImVec2(width, 32);
}

void caption_with_count(std::string_view caption, const TextStyle& caption_style, std::string_view count,
                        const TextStyle& count_style) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  label(caption, caption_style);
  const float bottom = ImGui::GetCursorScreenPos().y;
  // The caption's height fixes the row height. The cursor goes back to the start so the count is
  // placed on the same line, by RightToLeft and from its measured size.
  ImGui::SetCursorScreenPos(start);
  RightToLeft right(0, bottom - start.y);
  right.place(text_size(count, count_style));
  label(count, count_style);
  ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(bottom, ImGui::GetCursorScreenPos().y)));
  ImGui::Dummy(ImVec2(0, 0));
}

widgets::ButtonStyle flat_text_button(float text_size, ImU32 colour) {
  return {.text_size = text_size, .text = colour};
}

void centre_on_row(float top, float row_height, float height) {
  // Only y changes. Example: top 100, row 32, item 26 gives 100 + floor(3) = 103. The floor keeps
  // the result on whole points.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + std::floor((row_height - height) * 0.5f)));
}

}  // namespace ostrel::gui::ui::kit
