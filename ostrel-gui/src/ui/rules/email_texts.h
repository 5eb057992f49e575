// Texts and sizes of the e-mail screen that need no drawing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::gui::ui::rules {

// The strip's text: the sender as stored when the account is ready, else "SMTP не настроен".
std::string smtp_strip_text(bool ready, std::string_view from_email);

// The widths of the two columns below the address card for a body W wide: the preview gets
// 0.34 W within 230..340, the compose column the rest less the 16-point gap, at least 200.
struct EmailColumns {
  float compose;
  float preview;
};
inline constexpr float kEmailColumnGap = 16.0f;
EmailColumns email_columns(float body_width);

}  // namespace ostrel::gui::ui::rules
