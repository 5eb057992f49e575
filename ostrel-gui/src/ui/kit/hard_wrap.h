// Line breaks put where the toolkit would wrap a label, for read-only text fields that show
// a wrapped text the user can select and copy.
#pragma once

#include <string>
#include <string_view>

struct ImFont;

namespace ostrel::gui::ui::widgets {

// The text with a line feed at each wrap point for lines `width` points wide in the font at
// its own size; the text's own line feeds stay.
std::string hard_wrap(std::string_view text, ImFont* font, float width);

}  // namespace ostrel::gui::ui::widgets
