// The delayed-start time: "ЧЧ:ММ" typed by the user, read as the next moment at that local
// clock time. The messengers and e-mail controls use the same reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/time_format.h"

namespace ostrel::gui::ui {

// The next moment after `now` at the typed local clock time, or nothing when the text is no
// valid time or that clock time is ambiguous or skipped today (a daylight-saving change).
std::optional<core::SystemTime> next_clock_time(std::string_view text, core::SystemTime now);

// The moment as "%H:%M" in local time.
std::string clock_time_text(core::SystemTime moment);

namespace statusbar {
inline std::optional<core::SystemTime> parse_schedule(std::string_view text, core::SystemTime now) {
  return next_clock_time(text, now);
}
}  // namespace statusbar

namespace email {
inline std::optional<core::SystemTime> parse_hhmm(std::string_view text, core::SystemTime now) {
  return next_clock_time(text, now);
}
}  // namespace email

}  // namespace ostrel::gui::ui
