// Word wrap of editable fields: where lines break, and the stored text after edits of the
// wrapped text.
#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"
#include "ui/rules/soft_wrap.h"

namespace ostrel::gui::ui::rules {
namespace {

// Every character one point wide.
const CharAdvance kOne = [](char32_t) { return 1.0f; };

std::string wrap(std::string_view text, float width) {
  return core::encode_utf8(wrap_at_blanks(core::decode_utf8(text), width, kOne));
}

TEST(SoftWrap, BreaksAtTheLastBlankBeforeTheWordThatDoesNotFit) {
  const struct {
    std::string_view text;
    float width;
    std::string_view shown;
  } cases[] = {
      {"", 10, ""},
      {"short", 10, "short"},
      {"один два три", 8, "один два\nтри"},
      {"один два три", 6, "один\nдва\nтри"},
      {"aaa  bbb", 5, "aaa \nbbb"},            // the blanks before the break stay on the line
      {"  aaaaaaaa bb", 4, "  aaaaaaaa\nbb"},  // a leading blank is not a break, a long word stays whole
      {"ab cd\nef gh", 5, "ab cd\nef gh"},     // line feeds of the text start new paragraphs
      {"ab cd ef\ngh ij kl", 5, "ab cd\nef\ngh ij\nkl"},
      {"ab   ", 2, "ab   "},  // blanks at the end never break
      {"Привет 👋 мир", 8, "Привет 👋\nмир"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.shown) << c.text << " / " << c.width;
}

// One edit of the shown text: the text before, where the cursor ends and what the field holds.
struct EditCase {
  std::string_view name, text_before;
  float width;
  std::string_view shown_after;
  size_t cursor;
  std::string_view text_after;
};

TEST(SoftWrap, EditsKeepTheTypedText) {
  // "ab cd ef" at width 5 shows as "ab cd\nef".
  const EditCase cases[] = {
      {"typing at the end", "ab cd ef", 5, "ab cd\nefg", 9, "ab cd efg"},
      {"typing at the start", "ab cd ef", 5, "xab cd\nef", 1, "xab cd ef"},
      {"Enter before the wrap point", "ab cd ef", 5, "ab cd\n\nef", 6, "ab cd\n ef"},
      {"Enter after the wrap point", "ab cd ef", 5, "ab cd\n\nef", 7, "ab cd \nef"},
      {"Backspace of the wrap point", "ab cd ef", 5, "ab cdef", 5, "ab cdef"},
      {"Delete of the character after it", "ab cd ef", 5, "ab cd\nf", 6, "ab cd f"},
      {"paste with a line feed", "ab cd ef", 5, "ab cd\nX\nYef", 9, "ab cd X\nYef"},
      {"select all and type", "ab cd ef", 5, "z", 1, "z"},
      {"no cursor", "ab cd ef", 5, "ab cd\nefg", std::u32string::npos, "ab cd efg"},
      {"a hard line feed stays", "ab\ncd ef gh", 5, "ab\ncd ef\nghi", 12, "ab\ncd ef ghi"},
  };
  for (const auto& c : cases) {
    const std::u32string text = core::decode_utf8(c.text_before);
    const std::u32string shown = wrap_at_blanks(text, c.width, kOne);
    const std::u32string after = text_after_edit(shown, text, core::decode_utf8(c.shown_after), c.cursor);
    EXPECT_EQ(core::encode_utf8(after), c.text_after) << c.name;
  }
}

TEST(SoftWrap, ARestoredTextGetsItsBlanksBack) {
  // Editing began on "ab cd ef gh" (shown "ab cd\nef gh"); then the end was cut; Escape puts
  // the first shown text back.
  const std::u32string first = core::decode_utf8("ab cd ef gh");
  const std::u32string first_shown = wrap_at_blanks(first, 5, kOne);
  const std::u32string now = core::decode_utf8("ab");
  const std::u32string now_shown = wrap_at_blanks(now, 5, kOne);
  EXPECT_EQ(core::encode_utf8(text_after_restore(now_shown, now, first_shown, 5, kOne)), "ab cd ef gh");
  // A line feed the user typed stays where the wrap would not break.
  const std::u32string typed = core::decode_utf8("ab\ncd");
  EXPECT_EQ(core::encode_utf8(text_after_restore(now_shown, now, wrap_at_blanks(typed, 5, kOne), 5, kOne)), "ab\ncd");
}

}  // namespace
}  // namespace ostrel::gui::ui::rules
