// Line breaks put where the toolkit would wrap a label, for read-only text fields that show
// a wrapped text the user can select and copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ImFont;

namespace ostrel::gui::ui::widgets {

// A text as wrapped for showing, and where each of its bytes came from.
struct HardWrapped {
  std::string text;
  std::vector<size_t> source;  // per byte of `text`, and one past its end: the offset in the original

  // The original text behind the shown bytes [begin, end) of `whole` wrapped: without the
  // added line feeds, with the blanks the wrapping dropped inside the range.
  std::string original(std::string_view whole, size_t begin, size_t end) const;
};

// The text with a line feed at each wrap point for lines `width` points wide in the font at
// its own size; the text's own line feeds stay.
HardWrapped hard_wrap(std::string_view text, ImFont* font, float width);

}  // namespace ostrel::gui::ui::widgets
