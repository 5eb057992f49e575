/*
 * Keeps typed text and shown text in step for a wrapped field. wrap_at_blanks turns chosen blanks
 * into line feeds. After an edit, find_change measures the untouched head and tail, and
 * unshow_kept turns line feeds there back into blanks wherever the old shown and typed texts mark
 * a wrap point. text_after_restore also rewraps the changed middle to tell its wraps from typed
 * line feeds.
 */
#include "ui/rules/soft_wrap.h"

#include <algorithm>

namespace ostrel::gui::ui::rules {

std::u32string wrap_at_blanks(std::u32string_view text, float width, const CharAdvance& advance) {
  std::u32string shown(text);
  const auto run_width = [&](size_t from, size_t to) {
    float w = 0;
    for (size_t i = from; i < to; ++i) w += advance(text[i]);
    return w;
  };
  size_t i = 0;
  while (i < text.size()) {
    // One paragraph: up to the next line feed of the text.
    float line = 0;
    bool line_has_word = false;
    while (i < text.size() && text[i] != U'\n') {
      const size_t blanks = i;
      while (i < text.size() && text[i] == U' ') ++i;
      const size_t word = i;
      while (i < text.size() && text[i] != U' ' && text[i] != U'\n') ++i;
      if (word == i) break;  // blanks at the paragraph's end
      const float blanks_w = run_width(blanks, word), word_w = run_width(word, i);
      // word > blanks requires a blank that can become the break. For width 10 with every
      // character 1 wide, "aaaa bbbbbb" gives a line of 4; then 4+1+6 > 10, so the blank at 4
      // becomes a line feed and the new line counts 6.
      if (line_has_word && word > blanks && line + blanks_w + word_w > width) {
        shown[word - 1] = U'\n';
        line = word_w;
      } else {
        line += blanks_w + word_w;
      }
      line_has_word = true;
    }
    while (i < text.size() && text[i] != U'\n') ++i;
    ++i;  // past the line feed
  }
  return shown;
}

namespace {

struct Change {
  size_t prefix = 0, suffix = 0;
};

Change find_change(std::u32string_view before, std::u32string_view after, size_t cursor) {
  Change c;
  const size_t b = before.size(), a = after.size();
  // When the text after the cursor equals the old text's tail of that length, the suffix ends
  // exactly at the cursor, even where characters before it also match the old text.
  const bool anchored = cursor != std::u32string_view::npos && cursor <= a && a - cursor <= b &&
                        after.substr(cursor) == before.substr(b - (a - cursor));
  if (anchored) {
    // What follows the cursor was there before: the edit ends at the cursor.
    c.suffix = a - cursor;
  } else {
    const size_t most = std::min(b, a);
    while (c.suffix < most && before[b - 1 - c.suffix] == after[a - 1 - c.suffix]) ++c.suffix;
  }
  // The prefix is capped so that prefix and suffix never overlap within the shorter text.
  const size_t prefix_most = std::min(b, a) - c.suffix;
  while (c.prefix < prefix_most && before[c.prefix] == after[c.prefix]) ++c.prefix;
  return c;
}

// shown_after with the wrap points kept from before the change turned back into blanks.
std::u32string unshow_kept(std::u32string_view shown_before, std::u32string_view text_before,
                           std::u32string_view shown_after, const Change& c) {
  const size_t before = shown_before.size(), after = shown_after.size();
  std::u32string text(shown_after);
  // Suffix positions are matched from each end, since the change shifts them by the length
  // difference.
  for (size_t i = 0; i < c.prefix; ++i)
    if (is_wrap_point(shown_before, text_before, i)) text[i] = U' ';
  for (size_t k = 0; k < c.suffix; ++k)
    if (is_wrap_point(shown_before, text_before, before - 1 - k)) text[after - 1 - k] = U' ';
  return text;
}

}  // namespace

std::u32string text_after_edit(std::u32string_view shown_before, std::u32string_view text_before,
                               std::u32string_view shown_after, size_t cursor) {
  const Change c = find_change(shown_before, shown_after, cursor);
  return unshow_kept(shown_before, text_before, shown_after, c);
}

std::u32string text_after_restore(std::u32string_view shown_before, std::u32string_view text_before,
                                  std::u32string_view shown_after, float width, const CharAdvance& advance) {
  const Change c = find_change(shown_before, shown_after, std::u32string_view::npos);
  std::u32string text = unshow_kept(shown_before, text_before, shown_after, c);
  const size_t end = shown_after.size() - c.suffix;
  std::u32string candidate = text;
  // Every line feed of the changed part is made a blank and the whole text is rewrapped. A line
  // feed counts as a wrap only where that rewrap breaks at the same spot.
  for (size_t i = c.prefix; i < end; ++i)
    if (candidate[i] == U'\n') candidate[i] = U' ';
  const std::u32string wrapped = wrap_at_blanks(candidate, width, advance);
  for (size_t i = c.prefix; i < end; ++i)
    if (text[i] == U'\n' && wrapped[i] == U'\n') text[i] = U' ';
  return text;
}

}  // namespace ostrel::gui::ui::rules
