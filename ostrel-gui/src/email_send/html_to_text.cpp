/*
 * Turns HTML into plain text in two passes. strip_tags walks the bytes once, dropping tags and
 * style and script bodies and writing a newline for each listed break tag. html_to_text then
 * replaces six entities and rebuilds the text line by line, collapsing blanks with
 * append_collapsed and keeping one empty line out of any run. The result is trimmed.
 */
#include "email_send/html_to_text.h"

#include "core/ascii.h"

#include <array>

#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::gui::email_send {
namespace {

// The input continues at `i` with `word` (lower-case ASCII), letter case ignored.
bool continues_with(std::string_view s, size_t i, std::string_view word) {
  // Compared by subtraction, so i plus the word length is never computed and cannot run past the
  // end; callers pass i within s.
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (core::ascii_lower(s[i + k]) != word[k]) return false;
  return true;
}

std::string strip_tags(std::string_view html) {
  // Matched as prefixes at a '<', so "<br" catches "<br>" and "<br/>" alike, while the others
  // match only closing tags.
  static constexpr std::array<std::string_view, 7> kBreaks = {"</p>",  "<br",   "</div>", "</tr>",
                                                              "</h1>", "</h2>", "</li>"};
  std::string out;
  out.reserve(html.size());
  bool in_tag = false;
  bool skipping = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    // in_tag stays true from the opening style or script tag, so once the closing tag is found its
    // remaining characters up to '>' are dropped as tag text.
    if (skipping) {
      if (continues_with(html, i, "</style>") || continues_with(html, i, "</script>")) skipping = false;
      continue;
    }
    if (c == '<') {
      if (continues_with(html, i, "<style") || continues_with(html, i, "<script")) {
        skipping = true;
      } else {
        // Only the first matching break counts, so each tag gives at most one newline.
        for (const auto b : kBreaks) {
          if (continues_with(html, i, b)) {
            out += '\n';
            break;
          }
        }
      }
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

// Returns early with s untouched when there is no match; otherwise it builds a new string without
// rescanning what was inserted, so "&amp;amp;" with from "&amp;" gives "&amp;".
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  while (true) {
    const size_t at = s.find(from, start);
    if (at == std::string::npos) break;
    out.append(s, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

// The words of a line joined by single blanks (white space by the Unicode property).
void append_collapsed(std::string& out, std::string_view line) {
  // A blank is only pending after a word, so leading blanks vanish and trailing ones are never
  // written: "  a  b " gives "a b".
  bool pending_blank = false;
  bool any = false;
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = i;
    // decode_next moves i past one code point, and the bytes from start to i are copied unchanged.
    const char32_t cp = core::decode_next(line, i);
    if (core::is_unicode_white_space(cp)) {
      pending_blank = any;
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    any = true;
    out.append(line, start, i - start);
  }
}

}  // namespace

std::string html_to_text(std::string_view html) {
  std::string text = strip_tags(html);
  replace_all(text, "&nbsp;", " ");
  replace_all(text, "&amp;", "&");
  replace_all(text, "&lt;", "<");
  replace_all(text, "&gt;", ">");
  replace_all(text, "&quot;", "\"");
  replace_all(text, "&#39;", "'");

  std::string out;
  out.reserve(text.size());
  // Counts consecutive lines that held no words; only the first of such a run writes a newline.
  size_t empty_run = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && !last) line.remove_suffix(1);
    const size_t before = out.size();
    append_collapsed(out, line);
    if (out.size() != before) {
      out += '\n';
      empty_run = 0;
    } else if (++empty_run == 1) {
      out += '\n';
    }
    // A text ending in '\n' sets start to its size, so no extra empty line follows.
    start = end + 1;
  }
  // The trim drops the newline after the last line and any left by empty lines at the start.
  return core::trim_unicode(out);
}

}  // namespace ostrel::gui::email_send
