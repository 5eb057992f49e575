#include "ui/rules/rich_text_tokens.h"

#include "core/utf8.h"

namespace ostrel::gui::ui::rules {
namespace {

void flush(std::string& pending, std::vector<RichTextToken>& out) {
  size_t start = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i] != ' ') continue;
    out.push_back({RichTextToken::Kind::Text, pending.substr(start, i + 1 - start), 0});
    start = i + 1;
  }
  if (start < pending.size()) out.push_back({RichTextToken::Kind::Text, pending.substr(start), 0});
  pending.clear();
}

}  // namespace

std::vector<RichTextToken> rich_text_tokens(std::string_view source, std::span<const std::string_view> emoji) {
  std::string text(source);
  for (char& c : text)
    if (c == '\n') c = ' ';
  const std::string_view view = text;

  std::vector<RichTextToken> out;
  std::string pending;
  size_t i = 0;
  while (i < view.size()) {
    const std::string_view rest = view.substr(i);
    size_t best = emoji.size();
    for (size_t k = 0; k < emoji.size(); ++k) {
      if (emoji[k].empty() || !rest.starts_with(emoji[k])) continue;
      if (best == emoji.size() || emoji[k].size() > emoji[best].size()) best = k;
    }
    if (best < emoji.size()) {
      flush(pending, out);
      out.push_back({RichTextToken::Kind::Emoji, std::string(emoji[best]), best});
      i += emoji[best].size();
      continue;
    }
    const size_t start = i;
    core::decode_next(view, i);
    pending.append(view.substr(start, i - start));
  }
  flush(pending, out);
  return out;
}

}  // namespace ostrel::gui::ui::rules
