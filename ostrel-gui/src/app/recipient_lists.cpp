// Changes of the recipient lists that keep each status list as long as its list.
#include <set>

#include "app/ostrel_app.h"
#include "unicode_text.h"

namespace ostrel::gui {

void OstrelApp::set_emails(std::vector<core::EmailRecipient> recipients) {
  std::set<std::string> seen;
  emails.clear();
  for (core::EmailRecipient& r : recipients)
    if (seen.insert(core::to_lower_unicode(r.email)).second) emails.push_back(std::move(r));
  email_status.assign(emails.size(), RecipientStatus::Pending);
  email_progress_done = 0;
  email_progress_total = 0;
}

}  // namespace ostrel::gui
