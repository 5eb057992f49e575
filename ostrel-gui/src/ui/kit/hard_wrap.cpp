/*
 * Inserts line feeds where the font would wrap each paragraph at the given width, and records, for
 * every output byte, the offset of the input byte it came from. A final entry set to the input
 * length lets original() map any range [begin, end] back to the input. The blanks at a wrap point
 * are dropped from the output, but the inserted line feed maps to where they began, so a range
 * copied across the break gets them back.
 */
#include "ui/kit/hard_wrap.h"

#include <imgui.h>

#include <algorithm>

namespace ostrel::gui::ui::widgets {

HardWrapped hard_wrap(std::string_view text, ImFont* font, float width) {
  HardWrapped out;
  out.text.reserve(text.size() + text.size() / 32);
  out.source.reserve(text.size() + text.size() / 32 + 1);
  const char* const start = text.data();
  const char* s = start;
  const char* const end = s + text.size();
  // Copies bytes unchanged, recording for each one its own offset in the input.
  const auto take = [&](const char* from, const char* to) {
    out.text.append(from, to);
    for (const char* c = from; c < to; ++c) out.source.push_back(static_cast<size_t>(c - start));
  };
  while (s < end) {
    const char* line_end = s;
    while (line_end < end && *line_end != '\n') ++line_end;
    // Wrap one paragraph; the break point skips the blanks it leaves at the line's start.
    while (s < line_end) {
      // A scale of 1.0 measures at the font's own size.
      const char* cut = font->CalcWordWrapPositionA(1.0f, s, line_end, width);
      // Moves forward at least one byte when not even one character fits in the width, so the loop
      // always ends.
      if (cut <= s) cut = s + 1;
      while (cut < line_end && (*cut & 0xC0) == 0x80) ++cut;  // never inside a character
      take(s, cut);
      const char* broke_at = cut;
      s = cut;
      while (s < line_end && *s == ' ') ++s;
      // Only a break with text after it gets a line feed. Example: if "ab  cd" is cut at offset 2,
      // the output is "ab\ncd", the line feed maps to offset 2 and the 'c' maps to offset 4.
      if (s < line_end) {
        out.text.push_back('\n');
        out.source.push_back(static_cast<size_t>(broke_at - start));
      }
    }
    if (line_end < end) take(line_end, line_end + 1);
    s = line_end + 1;
  }
  out.source.push_back(text.size());
  return out;
}

// With the example above, original(whole, 0, 5) returns "ab  cd". Ranges are clamped to the output
// text, and source[end] is valid for every end up to text.size() because of the final entry.
std::string HardWrapped::original(std::string_view whole, size_t begin, size_t end) const {
  begin = std::min(begin, text.size());
  end = std::clamp(end, begin, text.size());
  const size_t from = std::min(source[begin], whole.size());
  const size_t to = std::clamp(source[end], from, whole.size());
  return std::string(whole.substr(from, to - from));
}

}  // namespace ostrel::gui::ui::widgets
