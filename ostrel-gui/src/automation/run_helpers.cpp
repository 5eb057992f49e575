#include "automation/run_helpers.h"

#include "core/unicode_text.h"

namespace ostrel::gui::automation {

bool is_username(std::string_view recipient) {
  const std::string t = core::trim_unicode(recipient);
  if (!t.empty() && t.front() == '@') return true;
  for (const char c : t)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

}  // namespace ostrel::gui::automation
