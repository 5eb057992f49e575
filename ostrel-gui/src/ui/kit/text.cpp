/*
 * Measures and draws text in a TextStyle's baked font, falling back to the toolkit's current font.
 * ellipsized shortens text from the end, stepping back one whole UTF-8 character at a time and
 * measuring each candidate until one fits. middle_ellipsized trims a file name's stem from the
 * middle while keeping its extension, and falls back to ellipsized. centred_wrapped_text does its
 * own line breaking, paints each line directly on the window's draw list, and registers the whole
 * block as one item.
 */
#include "ui/kit/text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace ostrel::gui::ui::kit {

ImFont* font_of(const TextStyle& style) {
  ImFont* f = font(style.face, style.size);
  return f != nullptr ? f : ImGui::GetFont();
}

ImVec2 text_size(std::string_view text, const TextStyle& style, float wrap_width) {
  ImFont* f = font_of(style);
  // FLT_MAX removes any size limit. A wrap width of 0 means no wrapping.
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
}

void label(std::string_view text, const TextStyle& style) {
  ImGui::PushFont(font_of(style));
  ImGui::PushStyleColor(ImGuiCol_Text, style.colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks, "·" and the signs of a run's figures ("✓ 45 · ✗ 2") read badly before the mark.
size_t without_trailing_marks(std::string_view text, size_t keep) {
  // Each pass strips one trailing blank or one mark until neither is found. For example "a ✓ "
  // becomes "a ✓", then "a ", then "a". An empty prefix returns 0.
  for (;;) {
    const std::string_view kept = text.substr(0, keep);
    if (kept.ends_with(' ')) {
      --keep;
      continue;
    }
    bool dropped = false;
    for (const std::string_view mark : {"·", "✓", "✗", "→", "?"}) {
      if (!kept.ends_with(mark)) continue;
      keep -= mark.size();
      dropped = true;
      break;
    }
    if (!dropped) return keep;
  }
}

}  // namespace

std::string ellipsized(std::string_view text, const TextStyle& style, float width) {
  if (text_size(text, style).x <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "…";
  size_t end = text.size();
  while (end > 0) {
    // Continuation bytes (10xxxxxx) are skipped, so end always lands on the first byte of a
    // character; end is the exclusive cut point.
    do --end;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);  // whole characters
    // A number is shown whole or not at all.
    if (end > 0 && is_digit(text[end - 1]) && is_digit(text[end])) continue;
    const size_t keep = without_trailing_marks(text, end);
    std::string shown = std::string(text.substr(0, keep)) + std::string(kEllipsis);
    // keep must be positive, so a prefix stripped down to nothing is not shown. If no prefix fits,
    // only "…" is returned below.
    if (keep > 0 && text_size(shown, style).x <= width) return shown;
  }
  return std::string(kEllipsis);
}

std::string middle_ellipsized(std::string_view name, const TextStyle& style, float width) {
  if (text_size(name, style).x <= width) return std::string(name);
  size_t dot = name.rfind('.');
  // A leading dot (".bashrc") or an extension longer than 12 bytes counts as no extension: the
  // stem is the whole name and the extension is empty.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 12) dot = name.size();
  const std::string_view stem = name.substr(0, dot), extension = name.substr(dot);
  std::vector<size_t> starts;  // of each character of the stem
  for (size_t i = 0; i < stem.size(); ++i)
    if ((static_cast<unsigned char>(stem[i]) & 0xC0) != 0x80) starts.push_back(i);
  // The most characters of the stem that fit, the beginning taking the odd one.
  for (size_t keep = starts.size(); keep-- > 0;) {
    // The head takes the odd character: keep 5 gives head 3 and tail 2. head_end is the byte
    // offset where character number head begins, and tail_start is where the tail-th character
    // from the end begins.
    const size_t head = (keep + 1) / 2, tail = keep - head;
    const size_t head_end = head < starts.size() ? starts[head] : stem.size();
    const size_t tail_start = tail == 0 ? stem.size() : starts[starts.size() - tail];
    std::string shown =
        std::string(stem.substr(0, head_end)) + "…" + std::string(stem.substr(tail_start)) + std::string(extension);
    if (text_size(shown, style).x <= width) return shown;
  }
  // Reached when even "…" plus the extension is too wide (the keep 0 candidate).
  return ellipsized(name, style, width);
}

void wrapped_label(std::string_view text, const TextStyle& style) {
  // A wrap position of 0 wraps at the right edge of the window's content region.
  ImGui::PushTextWrapPos(0.0f);
  label(text, style);
  ImGui::PopTextWrapPos();
}

void centred_wrapped_text(std::string_view text, const TextStyle& style, float wrap_width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImFont* f = font_of(style);
  const float size = f->FontSize;
  // Clamped to at least 1 so the wrap width is never zero or negative.
  const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // Lines wrap at wrap but are centred in the full avail width.
  const float wrap = wrap_width > 0 ? std::min(wrap_width, avail) : avail;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* painter = window->DrawList;

  const char* s = text.data();
  const char* const end = text.data() + text.size();
  float y = origin.y;
  float widest = 0;
  // Using <= means empty text, or text ending in a line feed, still yields a final empty line one
  // font height tall.
  while (s <= end) {
    const char* line_end = std::find(s, end, '\n');
    const char* p = s;
    do {
      // The font is used at its own FontSize, so the scale is 1.
      const char* cut = f->CalcWordWrapPositionA(1.0f, p, line_end, wrap);
      // When even one byte is wider than wrap, it is forced onto the line so the loop always moves
      // forward.
      if (cut == p && p < line_end) ++cut;  // always move on
      const char* visible_end = cut;
      while (visible_end > p && (visible_end[-1] == ' ')) --visible_end;
      const float w = f->CalcTextSizeA(size, FLT_MAX, 0, p, visible_end).x;
      widest = std::max(widest, w);
      painter->AddText(f, size, ImVec2(std::floor(origin.x + (avail - w) * 0.5f), y), style.colour, p, visible_end);
      y += size;
      p = cut;
      while (p < line_end && *p == ' ') ++p;
    } while (p < line_end);
    if (line_end == end) break;
    s = line_end + 1;
  }
  // The item spans the full available width and the total height of the painted lines.
  const ImRect bb(origin, ImVec2(origin.x + avail, y));
  ImGui::ItemSize(bb.GetSize());
  ImGui::ItemAdd(bb, 0);
}

}  // namespace ostrel::gui::ui::kit
