// What the widget kit computes without drawing: captions, path labels, rich-text tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "ui/kit/emoji.h"
#include "ui/rules/micro_label_text.h"
#include "ui/rules/rich_text_tokens.h"
#include "ui/rules/short_path_label.h"

namespace ostrel::gui::ui {
namespace {

using rules::RichTextToken;

// Each character, the blank included, is upper-cased and followed by a thin space (U+2009). The
// twelve letters of "Предпросмотр" therefore decode to 24 scalar values.
TEST(MicroLabelText, EveryCapitalIsFollowedByAThinSpace) {
  const std::u32string got = core::decode_utf8(rules::micro_label_text("Предпросмотр"));
  ASSERT_EQ(got.size(), 24u);
  const std::u32string capitals = U"ПРЕДПРОСМОТР";
  for (size_t i = 0; i < capitals.size(); ++i) {
    EXPECT_EQ(got[2 * i], capitals[i]) << i;
    EXPECT_EQ(got[2 * i + 1], U'\u2009') << i;
  }
  EXPECT_EQ(rules::micro_label_text(""), "");
  EXPECT_EQ(rules::micro_label_text("a b"), "A\u2009 \u2009B\u2009");
}

// Both slash kinds separate components, and a trailing separator or "." component is dropped. The
// whole text comes back when no plain last name exists: a root, a drive, a share, "..", or bytes
// that are not valid UTF-8.
TEST(ShortPathLabel, LastComponentOrTheWholeText) {
  struct Case {
    std::string path, label;
  };
  const Case cases[] = {
      {"photo.png", "photo.png"},
      {"C:\\Users\\Ирина\\Документы\\шаблон.xlsx", "шаблон.xlsx"},
      {"/home/user/картинки/кот.jpg", "кот.jpg"},
      {"C:/mixed\\sep/file.txt", "file.txt"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"/", "/"},
      {"", ""},
      {"folder/", "folder"},
      {"folder/./", "folder"},
      {"folder/..", "folder/.."},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\отчёт.xlsx", "отчёт.xlsx"},
      {"dir/bad\xFF\xFEname.txt", "dir/bad\xFF\xFEname.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(rules::short_path_label(c.path), c.label) << c.path;
}

// Uses the kit's own emoji list, so token indices are positions in it: the wave is 0, the check
// mark with its selector 11, and the heart with its selector 18.
std::vector<RichTextToken> tokens(const std::string& text) { return rules::rich_text_tokens(text, emoji::texts()); }

RichTextToken word(std::string text) { return {RichTextToken::Kind::Text, std::move(text), 0}; }
RichTextToken pic(std::string text, size_t index) { return {RichTextToken::Kind::Emoji, std::move(text), index}; }

TEST(RichTextTokens, WordsKeepTheirBlankAndEmojiBecomePictures) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<RichTextToken> want;
  };
  const std::string wave = "\U0001F44B", check = "\u2714\uFE0F", heart = "\u2764\uFE0F";
  // Only the exact listed form becomes a picture, so a check mark or heart without U+FE0F stays
  // text. Line feeds act as blanks. A word keeps one trailing blank, and each further blank
  // becomes a token of its own.
  const Case cases[] = {
      {"word, blank, two waves", "Привет " + wave + wave, {word("Привет "), pic(wave, 0), pic(wave, 0)}},
      {"check mark with its selector", "ок" + check + "!", {word("ок"), pic(check, 11), word("!")}},
      {"check mark without the selector stays text", "ок\u2714!", {word("ок\u2714!")}},
      {"heart with and without the selector", heart + "\u2764", {pic(heart, 18), word("\u2764")}},
      {"line feeds as blanks", "a\nb\n\nc", {word("a "), word("b "), word(" "), word("c")}},
      {"several words", "раз два  три", {word("раз "), word("два "), word(" "), word("три")}},
      {"empty", "", {}},
      {"emoji between words", "до\u2705после", {word("до"), pic("\u2705", 10), word("после")}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.name;
}

// At each position the longest entry wins, so "ab" beats "a". Among equal entries the first wins,
// giving index 1 rather than 2.
TEST(RichTextTokens, LongestMatchWinsThenTheFirstInListOrder) {
  const std::vector<std::string_view> list = {"a", "ab", "ab", "b"};
  EXPECT_EQ(rules::rich_text_tokens("abx", list), (std::vector<RichTextToken>{pic("ab", 1), word("x")}));
  EXPECT_EQ(rules::rich_text_tokens("ba", list), (std::vector<RichTextToken>{pic("b", 3), pic("a", 0)}));
}

// Each picture file name is the first code point in lowercase hex, without the variation selector,
// as 2714.png shows for the check mark.
TEST(EmojiList, ThirtyInPickerOrderWithTheirPictures) {
  const auto all = emoji::list();
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all[0].text, "\U0001F44B");
  EXPECT_EQ(all[0].uri, "bytes://../../assets/emoji/1f44b.png");
  EXPECT_EQ(all[11].text, "\u2714\uFE0F");
  EXPECT_EQ(all[11].uri, "bytes://../../assets/emoji/2714.png");
  EXPECT_EQ(all[18].text, "\u2764\uFE0F");
  EXPECT_EQ(all[29].uri, "bytes://../../assets/emoji/1f4a1.png");
}

}  // namespace
}  // namespace ostrel::gui::ui
