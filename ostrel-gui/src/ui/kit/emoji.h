// The emoji of the message editor: the list with its pictures, the picker of the editor
// toolbar and the rich text that shows a message with its emoji as pictures.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::ui::emoji {

struct Emoji {
  std::string text;  // one code point, or two with U+FE0F
  std::string uri;   // "bytes://../../assets/emoji/<first code point in hex>.png"
  char32_t code_point = 0;
};

// The 30 emoji in picker order, built fresh on each call.
std::vector<Emoji> list();

// The texts of list(), in its order, without building it.
const std::vector<std::string_view>& texts();

// Draws the text as one paragraph (line feeds as blanks) wrapping between words, with
// each emoji of the list as a (font size + 3)-point square picture.
void rich_text(std::string_view text, float font_size, ImU32 colour);

// The picker of the editor toolbar: the "Эмодзи" button and its popup grid (8 a row).
// Yields the emoji picked in this frame; the popup stays open for the next pick.
std::optional<std::string> picker();

}  // namespace ostrel::gui::ui::emoji
