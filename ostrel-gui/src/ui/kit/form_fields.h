// Form pieces the toolkit lacks: a multi-line text field with a hint, the size a segmented
// control takes before it is drawn, a text-only button style, and centring on a row.
#pragma once

#include <imgui.h>

#include <span>
#include <string>

#include "ui/kit/widgets.h"

namespace ostrel::gui::ui::kit {

// A multi-line field bound to the text, `size` large, showing the hint while it is empty.
bool multiline_with_hint(const char* label, const char* hint, std::string& text, ImVec2 size);

// The outer size of widgets::segment with these items.
ImVec2 segment_size(std::span<const widgets::SegmentItem> items);

// A button of text only: the size and colour, no fill, no border.
widgets::ButtonStyle flat_text_button(float text_size, ImU32 colour);

// Moves the cursor down so that an item `height` high is centred on a row starting at `top`.
void centre_on_row(float top, float row_height, float height);

}  // namespace ostrel::gui::ui::kit
