// Form pieces the toolkit lacks: a multi-line text field with a hint, and the size a
// segmented control takes before it is drawn (for rows that place items by size).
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

}  // namespace ostrel::gui::ui::kit
