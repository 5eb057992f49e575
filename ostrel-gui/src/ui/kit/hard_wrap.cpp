#include "ui/kit/hard_wrap.h"

#include <imgui.h>

namespace ostrel::gui::ui::widgets {

std::string hard_wrap(std::string_view text, ImFont* font, float width) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  const char* s = text.data();
  const char* const end = s + text.size();
  while (s < end) {
    const char* line_end = s;
    while (line_end < end && *line_end != '\n') ++line_end;
    // Wrap one paragraph; the break point skips the blanks it leaves at the line's start.
    while (s < line_end) {
      const char* cut = font->CalcWordWrapPositionA(1.0f, s, line_end, width);
      if (cut <= s) cut = s + 1;
      while (cut < line_end && (*cut & 0xC0) == 0x80) ++cut;  // never inside a character
      out.append(s, cut);
      s = cut;
      while (s < line_end && *s == ' ') ++s;
      if (s < line_end) out.push_back('\n');
    }
    if (line_end < end) out.push_back('\n');
    s = line_end + 1;
  }
  return out;
}

}  // namespace ostrel::gui::ui::widgets
