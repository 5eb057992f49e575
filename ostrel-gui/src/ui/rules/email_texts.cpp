/*
 * Builds the SMTP strip's text and the compose and preview column widths of the e-mail screen.
 */
#include "ui/rules/email_texts.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel::gui::ui::rules {

std::string smtp_strip_text(bool ready, std::string_view from_email) {
  if (!ready) return "SMTP не настроен";
  // The sender is shown exactly as given; it is not checked here.
  return fmt::format("SMTP · {}", from_email);
}

EmailColumns email_columns(float body_width) {
  // For example, a body 1000 wide gives preview 340 (340 clamped) and compose 1000 - 340 - 16 =
  // 644.
  const float preview = std::clamp(0.34f * body_width, 230.0f, 340.0f);
  const float compose = std::max(body_width - preview - kEmailColumnGap, 200.0f);
  return {compose, preview};
}

}  // namespace ostrel::gui::ui::rules
