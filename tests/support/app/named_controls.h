// Whether what the journal tells of the retry control is true: every line that names it in
// «…» names the control the status bar shows now, under the words it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "ui/rules/run_controls.h"

namespace ostrel::test {

// The journal lines that name a retry control which the status bar of messengers (or of e-mail)
// does not show, or shows under other words.
inline std::vector<std::string> lines_naming_absent_controls(const gui::app::OstrelApp& app, bool email) {
  namespace bar = gui::ui::statusbar;
  const std::vector<std::string>& rest = email ? app.failed_emails : app.failed_phones;
  const uint64_t not_reached = email ? app.failed_emails_not_reached : app.failed_phones_not_reached;
  const bool shown = !(email ? app.email_running : app.running) && !rest.empty();
  const std::string label =
      email ? bar::email_retry_text(rest.size(), not_reached) : bar::messenger_retry_text(rest.size(), not_reached);
  std::vector<std::string> wrong;
  for (const std::string& line : app.journal) {
    for (const std::string_view name : {"Дослать остальным", "Повторить и дослать", "Повторить неудачные"}) {
      if (line.find("«" + std::string(name) + "»") == std::string::npos) continue;
      if (!shown || !label.starts_with(std::string(name) + " · "))
        wrong.push_back(line + " (the bar shows: " + (shown ? label : std::string("no retry control")) + ")");
    }
  }
  return wrong;
}

}  // namespace ostrel::test
