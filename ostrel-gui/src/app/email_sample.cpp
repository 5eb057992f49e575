/*
 * Picks a recipient for the letter previews and fills the recipient's named placeholders into
 * plain text or HTML, passing the address and the recipient's fields to the core template
 * functions.
 */
#include "app/email_sample.h"

#include "core/template.h"

namespace ostrel::gui::app {

core::EmailRecipient sample_recipient(const core::EmailRecipients& emails) {
  // An explicit copy of the first entry, so the preview never holds a reference into the live
  // list.
  if (!emails.empty()) return emails.front().copy();
  // The fallback recipient has the sample address and no fields.
  return core::EmailRecipient::plain(std::string(kSampleEmail));
}

std::string personalise(std::string_view text, const core::EmailRecipient& recipient) {
  return core::apply_named_placeholders(text, recipient.email, recipient.fields);
}

std::string personalise_html(std::string_view html, const core::EmailRecipient& recipient) {
  return core::apply_named_placeholders_html(html, recipient.email, recipient.fields);
}

}  // namespace ostrel::gui::app
