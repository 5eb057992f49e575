/*
 * Narrows the driver's last-frame texts and filled shapes to one dialog window, matched by the
 * layer name of each draw list. It also checks that expected texts were drawn there in order,
 * matching a wrapped text across its consecutive lines.
 */
#include "support/ui/window_texts.h"

#include <gtest/gtest.h>

namespace ostrel::test {

bool drawn_in(std::string_view layer, std::string_view window) {
  // The window itself or a child whose name goes on with '/': for "Opts", "Opts/list" matches but
  // "Options" does not.
  return layer == window || (layer.starts_with(window) && layer.size() > window.size() && layer[window.size()] == '/');
}

std::vector<DrawnText> texts_in(const UiDriver& ui, std::string_view window) {
  std::vector<DrawnText> out;
  for (const DrawnText& text : ui.texts())
    if (drawn_in(text.layer, window)) out.push_back(text);
  return out;
}

std::vector<DrawnRect> rects_in(const UiDriver& ui, std::string_view window, ImU32 colour) {
  std::vector<DrawnRect> out;
  for (const DrawnRect& rect : ui.rects_of(colour))
    if (drawn_in(rect.layer, window)) out.push_back(rect);
  return out;
}

std::vector<FoundText> expect_texts_in_order(const UiDriver& ui, std::string_view window,
                                             const std::vector<std::string_view>& expected) {
  const std::vector<DrawnText> drawn = texts_in(ui, window);
  std::vector<FoundText> found;
  size_t next = 0;  // the first drawn line not yet taken
  for (std::string_view text : expected) {
    bool matched = false;
    for (size_t first = next; first < drawn.size() && !matched; ++first) {
      std::string joined;
      // Joins consecutive lines with single blanks while the joined text is still a beginning of
      // the expected one, so lines "Save the" and "file" make "Save the file".
      for (size_t last = first; last < drawn.size() && joined.size() < text.size(); ++last) {
        if (last > first) joined += ' ';
        joined += drawn[last].text;
        if (joined == text) {
          found.push_back({text, std::vector<DrawnText>(drawn.begin() + first, drawn.begin() + last + 1)});
          next = last + 1;
          matched = true;
          break;
        }
        if (!std::string_view(text).starts_with(joined)) break;
      }
    }
    EXPECT_TRUE(matched) << "not drawn in " << window << " in its place: " << text;
  }
  return found;
}

}  // namespace ostrel::test
