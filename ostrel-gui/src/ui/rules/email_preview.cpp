#include "ui/rules/email_preview.h"

#include <fmt/format.h>

#include "core/template.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "email_send/html_to_text.h"

namespace ostrel::gui::ui::rules {

core::EmailRecipient sample_recipient(const core::EmailRecipients& emails) {
  if (!emails.empty()) return emails.front().copy();
  return core::EmailRecipient::plain(std::string(kSampleEmail));
}

std::string personalise(std::string_view text, const core::EmailRecipient& recipient) {
  return core::apply_named_placeholders(text, recipient.email, recipient.fields);
}

std::string personalise_html(std::string_view html, const core::EmailRecipient& recipient) {
  return core::apply_named_placeholders_html(html, recipient.email, recipient.fields);
}

PreviewTexts preview_texts(std::string_view subject, std::string_view html, const core::EmailRecipient& recipient) {
  PreviewTexts out;
  if (core::is_blank_unicode(subject) && core::is_blank_unicode(html)) {
    out.empty = true;
    return out;
  }
  out.subject = personalise(subject, recipient);
  if (out.subject.empty()) out.subject = "(без темы)";
  out.body = email_send::html_to_text(personalise_html(html, recipient));
  return out;
}

std::string char_count_text(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    core::decode_next(text, i);
    ++count;
  }
  return fmt::format("{} симв.", count);
}

}  // namespace ostrel::gui::ui::rules
