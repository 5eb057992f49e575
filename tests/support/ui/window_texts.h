// What one dialog window drew in the last frame: its texts in drawing order and its shapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/ui/ui_driver.h"

namespace ostrel::test {

// Drawn by the window or one of its children.
bool drawn_in(std::string_view layer, std::string_view window);
std::vector<DrawnText> texts_in(const UiDriver& ui, std::string_view window);
std::vector<DrawnRect> rects_in(const UiDriver& ui, std::string_view window, ImU32 colour);

// Each text drawn in the window after the one before it; the lines of a wrapped text count
// as that text with single blanks between them. Returns the drawn lines of each text found.
struct FoundText {
  std::string_view text;
  std::vector<DrawnText> lines;
};
std::vector<FoundText> expect_texts_in_order(const UiDriver& ui, std::string_view window,
                                             const std::vector<std::string_view>& expected);

}  // namespace ostrel::test
