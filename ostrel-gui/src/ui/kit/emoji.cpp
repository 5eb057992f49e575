/*
 * Holds the fixed emoji set, builds its texts and picture URIs once, and uses it in two places.
 * rich_text() splits a message into text and emoji tokens against texts(), lays the tokens out in
 * rows within the available width, paints the rows that are visible and reserves the whole block
 * as one item. picker() shows a button that opens a popover with the emoji in a grid and returns
 * the one clicked in this frame. Each token's emoji_index indexes table(), which follows the order
 * of texts().
 */
#include "ui/kit/emoji.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/utf8.h"
#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/popover.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/rich_text_tokens.h"

namespace ostrel::gui::ui::emoji {
namespace {

// Picker order. The first code point of each entry names its picture file.
constexpr std::u32string_view kEmoji[] = {
    U"\U0001F44B",   U"\U0001F44D", U"\U0001F64F", U"\U0001F44F", U"\U0001F91D", U"\U0001F60A",
    U"\U0001F609",   U"\U0001F60D", U"\U0001F973", U"\U0001F60E", U"\u2705",     U"\u2714\uFE0F",
    U"\u2757",       U"\u26A1",     U"\U0001F525", U"\U0001F389", U"\u2728",     U"\u2B50",
    U"\u2764\uFE0F", U"\U0001F499", U"\U0001F4AC", U"\U0001F4DE", U"\U0001F4C5", U"\u23F0",
    U"\U0001F4B0",   U"\U0001F381", U"\U0001F680", U"\U0001F4E3", U"\U0001F6D2", U"\U0001F4A1",
};
constexpr size_t kPerRow = 8;
constexpr float kGridSpacing = 6, kPictureSide = 26, kPictureMargin = 3, kPopupWidth = 304;
constexpr float kRowSpacing = 3;

// The file is named by the code point in lowercase hex: 0x1F60A gives ".../1f60a.png".
std::string uri_of(char32_t cp) {
  char name[64];
  std::snprintf(name, sizeof name, "bytes://../../assets/emoji/%x.png", static_cast<unsigned>(cp));
  return name;
}

// Built once, on first use, and never rebuilt. texts() holds views into these strings.
const std::vector<Emoji>& table() {
  static const std::vector<Emoji> all = [] {
    std::vector<Emoji> out;
    for (std::u32string_view e : kEmoji) out.push_back({core::encode_utf8(e), uri_of(e.front()), e.front()});
    return out;
  }();
  return all;
}

// Where one token is drawn. wraps marks a word that is wider than a line and is drawn wrapped
// inside its own rectangle.
struct Placed {
  ImRect rect;
  size_t token;
  bool wraps;
};

}  // namespace

// Returns a copy of the static table.
std::vector<Emoji> list() { return table(); }

const std::vector<std::string_view>& texts() {
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> out;
    for (const Emoji& e : table()) out.push_back(e.text);
    return out;
  }();
  return all;
}

void rich_text(std::string_view text, float font_size, ImU32 colour) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const std::vector<rules::RichTextToken> tokens = rules::rich_text_tokens(text, texts());
  const kit::TextStyle style{font_size, colour};
  ImFont* f = kit::font_of(style);
  const float fs = f->FontSize;
  // An emoji is a square 3 points larger than the font size.
  const float side = font_size + 3.0f;
  // Kept at least 1 so the width checks below still work in a region with no width.
  const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  std::vector<Placed> placed;
  placed.reserve(tokens.size());
  float x = 0, y = 0, row_height = 0, widest = 0;
  size_t row_first = 0;
  // Rectangles are placed with y counted from 0. Closing the row moves them to the row's screen y
  // and centres each one vertically. Example: row height 20 and an emoji 17 high shift it down by
  // floor(1.5) = 1.
  const auto finish_row = [&] {
    for (size_t i = row_first; i < placed.size(); ++i) {
      const float h = placed[i].rect.GetHeight();
      placed[i].rect.TranslateY(origin.y + y + std::floor((row_height - h) * 0.5f));
    }
    y += row_height;
    row_first = placed.size();
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const rules::RichTextToken& t = tokens[i];
    ImVec2 size(side, side);
    bool wraps = false;
    if (t.kind == rules::RichTextToken::Kind::Text) {
      const char* b = t.text.data();
      const char* e = b + t.text.size();
      size = f->CalcTextSizeA(fs, FLT_MAX, 0, b, e);
      if (size.x > avail) {  // a word longer than the line: wrapped inside itself
        size = f->CalcTextSizeA(fs, FLT_MAX, avail, b, e);
        wraps = true;
      }
    }
    // The x > 0 test means the first item on a row is always placed there, even when it is wider
    // than the line, so the loop never stalls.
    if (x > 0 && x + size.x > avail) {
      finish_row();
      y += kRowSpacing;
      x = 0;
      row_height = 0;
    }
    placed.push_back({ImRect(ImVec2(origin.x + x, 0), ImVec2(origin.x + x + size.x, size.y)), i, wraps});
    x += size.x;
    widest = std::max(widest, x);
    row_height = std::max(row_height, size.y);
  }
  // Closes the last row, which is still open, including when there are no tokens and y stays 0.
  finish_row();

  ImDrawList* painter = window->DrawList;
  const ImRect clip(painter->GetClipRectMin(), painter->GetClipRectMax());
  const auto& all = table();
  for (const Placed& p : placed) {
    // Rows outside the painter's clip rectangle are skipped only when painting; they still count
    // toward the reserved size.
    if (p.rect.Max.y < clip.Min.y || p.rect.Min.y > clip.Max.y) continue;
    const rules::RichTextToken& t = tokens[p.token];
    if (t.kind == rules::RichTextToken::Kind::Emoji) {
      const Emoji& e = all[t.emoji_index];
      widgets::draw_picture(painter, {e.uri, ImVec2(side, side), e.code_point}, p.rect);
    } else {
      // A wrapping word is given the same wrap width it was measured with, so it fills the
      // rectangle that was reserved for it.
      painter->AddText(f, fs, p.rect.Min, colour, t.text.data(), t.text.data() + t.text.size(), p.wraps ? avail : 0.0f);
    }
  }
  const ImRect bb(origin, ImVec2(origin.x + widest, origin.y + y));
  // The whole block becomes one item with id 0: it takes up layout space but does not respond to
  // input.
  ImGui::ItemSize(bb.GetSize());
  ImGui::ItemAdd(bb, 0);
}

std::optional<std::string> picker() {
  const widgets::ButtonStyle style{
      .text_size = 12.5f, .text = palette::kBody, .fill = palette::kControlPill, .rounding = 8, .min_height = 28};
  const widgets::Picture smile{"bytes://../../assets/emoji/1f60a.png", ImVec2(16, 16), 0x1F60A};
  const widgets::Response button = widgets::button("Эмодзи", style, &smile);

  std::optional<std::string> picked;
  // A closed popover returns false, and the function then reports no pick.
  if (!kit::begin_popover(ImGui::GetID("emoji_popup"), button.min, button.max, button.clicked, kPopupWidth))
    return picked;
  const widgets::ButtonStyle cell{.fill = palette::kCard,
                                  .rounding = 7,
                                  .padding = ImVec2(kPictureMargin, kPictureMargin),
                                  .pointing_hand = true,
                                  .text_shown = false};
  // The same 6-point spacing separates the grid in both directions. It is popped before
  // end_popover.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGridSpacing, kGridSpacing));
  const auto& all = table();
  for (size_t i = 0; i < all.size(); ++i) {
    // A new row starts at every multiple of kPerRow, so the 30 emoji fill rows of 8, 8, 8 and 6.
    if (i % kPerRow != 0) ImGui::SameLine();
    const widgets::Picture picture{all[i].uri, ImVec2(kPictureSide, kPictureSide), all[i].code_point};
    // The emoji text is the button label, which keeps each cell's id distinct, and text_shown is
    // false so only the picture appears.
    if (widgets::button(all[i].text, cell, &picture)) picked = all[i].text;
  }
  ImGui::PopStyleVar();
  kit::end_popover();
  return picked;
}

}  // namespace ostrel::gui::ui::emoji
