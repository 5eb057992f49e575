/*
 * Splits text at CR, LF or CRLF and encodes each line separately, joining lines with CRLF.
 * append_line escapes bytes and inserts soft breaks, so no output line exceeds 76 characters. The
 * column count starts again at zero after each hard break.
 */
#include "core/quoted_printable.h"

namespace ostrel::core {
namespace {

constexpr size_t kMaxLine = 76;
constexpr char kHex[] = "0123456789ABCDEF";

// Encodes one line without its break.
void append_line(std::string& out, std::string_view line) {
  size_t col = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    // A blank is literal only inside a line; at the end it becomes "=20", so a decoder cannot drop
    // it as trailing space.
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
    const size_t width = literal ? 1 : 3;
    // Keep room for the "=" of a soft break, unless this is the line's last token and fits.
    const size_t limit = last ? kMaxLine : kMaxLine - 1;
    if (col + width > limit) {
      out += "=\r\n";
      col = 0;
    }
    if (literal) {
      out += static_cast<char>(c);
    } else {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    col += width;
  }
}

}  // namespace

void append_quoted_printable_text(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + text.size() / 8 + 16);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    append_line(out, text.substr(start, i - start));
    out += "\r\n";
    // CR directly followed by LF is one break; skipping the LF keeps CRLF from producing an empty
    // line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // The tail after the last break is encoded even when empty, which adds nothing, so text ending
  // in a break gets no extra CRLF.
  append_line(out, text.substr(start));
}

std::string quoted_printable_text(std::string_view text) {
  std::string out;
  append_quoted_printable_text(out, text);
  return out;
}

}  // namespace ostrel::core
