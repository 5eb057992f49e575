// Message text cut into what the rich-text view draws: word labels and emoji pictures.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::ui::rules {

struct RichTextToken {
  enum class Kind { Text, Emoji };
  Kind kind = Kind::Text;
  std::string text;        // a label (keeping its trailing blank) or the emoji's own text
  size_t emoji_index = 0;  // position in the emoji list, for Kind::Emoji

  friend bool operator==(const RichTextToken&, const RichTextToken&) = default;
};

// Line feeds become blanks; at each character the longest emoji text that starts there
// (the first in list order among equally long ones) becomes an Emoji token; the text
// between emoji is split after every blank, each piece keeping its blank.
std::vector<RichTextToken> rich_text_tokens(std::string_view text, std::span<const std::string_view> emoji);

}  // namespace ostrel::gui::ui::rules
