// Word wrap for editable multi-line fields that keeps the text exactly as typed. The shown
// text is the text with each blank where a line wraps replaced by a line feed: both have the
// same characters at the same positions, so cursor, selection and undo positions agree.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel::gui::ui::rules {

// The advance of one character in points.
using CharAdvance = std::function<float(char32_t)>;

// The text as shown in lines `width` points wide: a line breaks at the last blank of the run
// of blanks before the first word that does not fit (the blanks before it stay on the line).
// A word longer than a line is not broken.
std::u32string wrap_at_blanks(std::u32string_view text, float width, const CharAdvance& advance);

// True where `shown` has a line feed that is a blank of `text` (a wrap point).
inline bool is_wrap_point(std::u32string_view shown, std::u32string_view text, size_t i) {
  return i < shown.size() && i < text.size() && shown[i] == U'\n' && text[i] == U' ';
}

// The text after an edit of the shown text. `shown_before` was shown for `text_before`;
// `shown_after` is the field's text after one edit, with the cursor at `cursor` (the end of
// what was typed, pasted or deleted; npos when unknown). Line feeds kept from before the
// edit turn back into the blanks they were; line feeds of the edit itself stay.
std::u32string text_after_edit(std::u32string_view shown_before, std::u32string_view text_before,
                               std::u32string_view shown_after, size_t cursor);

// The text after the field put back an earlier shown text of its own (Escape restores the
// text it had when editing began), with no cursor to go by: a line feed of the changed part
// is taken for a wrap point where the wrap of the result breaks the line there.
std::u32string text_after_restore(std::u32string_view shown_before, std::u32string_view text_before,
                                  std::u32string_view shown_after, float width, const CharAdvance& advance);

}  // namespace ostrel::gui::ui::rules
