/*
 * Builds the e-mail preview by personalising the subject and HTML for one recipient and converting
 * the HTML to plain text. It also counts code points for the length label.
 */
#include "ui/rules/email_preview.h"

#include <fmt/format.h>

#include "app/email_sample.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "email_send/html_to_text.h"

namespace ostrel::gui::ui::rules {

PreviewTexts preview_texts(std::string_view subject, std::string_view html, const core::EmailRecipient& recipient) {
  PreviewTexts out;
  // When both subject and body are blank, no personalisation is done and only the empty flag is
  // set.
  if (core::is_blank_unicode(subject) && core::is_blank_unicode(html)) {
    out.empty = true;
    return out;
  }
  out.subject = app::personalise(subject, recipient);
  // The placeholder is applied after personalisation, so a subject that becomes empty also gets
  // it.
  if (out.subject.empty()) out.subject = "(без темы)";
  out.body = email_send::html_to_text(app::personalise_html(html, recipient));
  return out;
}

std::string char_count_text(std::string_view text) {
  size_t count = 0;
  // Counts the same way as message::character_count, one per decode step.
  for (size_t i = 0; i < text.size();) {
    core::decode_next(text, i);
    ++count;
  }
  return fmt::format("{} симв.", count);
}

}  // namespace ostrel::gui::ui::rules
