/*
 * Cuts message text into Text and Emoji tokens in one scan. At each character it tries the emoji
 * list; a match flushes the preceding run through add_pieces as blank-ended word pieces. Then the
 * emoji token is pushed with its list index.
 */
#include "ui/rules/rich_text_tokens.h"

#include <array>

namespace ostrel::gui::ui::rules {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\n'; }

// The text between emoji, split after every blank; line feeds become blanks.
void add_pieces(std::string_view run, std::vector<RichTextToken>& out) {
  size_t start = 0;
  // The loop runs one past the end so that a last piece with no trailing blank is still flushed.
  for (size_t i = 0; i <= run.size(); ++i) {
    if (i < run.size() && !is_blank(run[i])) continue;
    // A piece ends just after its blank, so the blank stays on the word before it.
    const size_t end = i < run.size() ? i + 1 : i;
    if (end > start) {
      std::string piece(run.substr(start, end - start));
      // Only the piece's last byte can be a blank, so turning a trailing line feed into a space
      // covers every line feed.
      if (piece.back() == '\n') piece.back() = ' ';
      out.push_back({RichTextToken::Kind::Text, std::move(piece), 0});
    }
    start = end;
  }
}

size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;  // a stray continuation byte: one at a time
}

}  // namespace

std::vector<RichTextToken> rich_text_tokens(std::string_view text, std::span<const std::string_view> emoji) {
  // One flag per lead byte, so the emoji list is scanned only at positions where some emoji could
  // start.
  std::array<bool, 256> may_start{};
  for (std::string_view e : emoji)
    if (!e.empty()) may_start[static_cast<unsigned char>(e.front())] = true;

  std::vector<RichTextToken> out;
  size_t run_start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t best = emoji.size();
    if (may_start[lead]) {
      const std::string_view rest = text.substr(i);
      for (size_t k = 0; k < emoji.size(); ++k) {
        if (emoji[k].empty() || !rest.starts_with(emoji[k])) continue;
        // Strictly longer wins, so among equally long matches the earliest in the list stays.
        if (best == emoji.size() || emoji[k].size() > emoji[best].size()) best = k;
      }
    }
    if (best == emoji.size()) {
      // Non-matches advance by a whole UTF-8 sequence, so no emoji match is tried from the middle
      // of a character.
      i += utf8_sequence_length(lead);
      continue;
    }
    add_pieces(text.substr(run_start, i - run_start), out);
    out.push_back({RichTextToken::Kind::Emoji, std::string(emoji[best]), best});
    i += emoji[best].size();
    run_start = i;
  }
  add_pieces(text.substr(run_start), out);
  return out;
}

}  // namespace ostrel::gui::ui::rules
