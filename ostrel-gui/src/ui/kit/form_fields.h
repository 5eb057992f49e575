// Form pieces the toolkit lacks: a multi-line text field with a hint, the size a segmented
// control takes before it is drawn, a caption row with a count at its end, a text-only
// button style, and centring on a row.
#pragma once

#include <imgui.h>

#include <span>
#include <string>
#include <string_view>

#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace ostrel::gui::ui::kit {

// A multi-line field bound to the text, `size` large, its lines wrapped at blanks, showing
// the hint while it is empty.
bool multiline_with_hint(const char* label, const char* hint, std::string& text, ImVec2 size);

// The outer size of widgets::segment with these items.
ImVec2 segment_size(std::span<const widgets::SegmentItem> items);

// A caption at the left of a row and a count (or any short text) at its right end, one line.
void caption_with_count(std::string_view caption, const TextStyle& caption_style, std::string_view count,
                        const TextStyle& count_style);

// A button of text only: the size and colour, no fill, no border.
widgets::ButtonStyle flat_text_button(float text_size, ImU32 colour);

// Moves the cursor down so that an item `height` high is centred on a row starting at `top`.
void centre_on_row(float top, float row_height, float height);

}  // namespace ostrel::gui::ui::kit
