/*
 * Upper-cases the text, then re-encodes it one decoded character at a time, appending a thin space
 * U+2009 after each character.
 */
#include "ui/rules/micro_label_text.h"

#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::gui::ui::rules {

std::string micro_label_text(std::string_view text) {
  const std::string upper = core::to_upper_unicode(text);
  std::string out;
  // Only a size hint: each thin space takes three UTF-8 bytes, so the string may still grow.
  out.reserve(upper.size() * 2);
  for (size_t i = 0; i < upper.size();) {
    core::append_utf8(out, core::decode_next(upper, i));
    core::append_utf8(out, U'\u2009');
  }
  return out;
}

}  // namespace ostrel::gui::ui::rules
