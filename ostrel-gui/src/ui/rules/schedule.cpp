/*
 * Reads an "HH:MM" text and gives the next moment, after now, that shows that local clock time; it
 * also writes a moment back as "HH:MM". Local conversions go through to_local. A clock time that
 * names no moment or two moments that day gives nothing.
 */
#include "ui/rules/schedule.h"

#include <cstdint>
#include <ctime>
#include <limits>

#include "core/unicode_text.h"

namespace ostrel::gui::ui {
namespace {

// localtime_r, or Windows' localtime_s (arguments swapped, 0 on success).
bool to_local(std::time_t t, std::tm& out) {
#ifdef _WIN32
  return localtime_s(&out, &t) == 0;
#else
  return localtime_r(&t, &out) != nullptr;
#endif
}

// Digits after at most one leading "+", as an unsigned 32-bit number.
std::optional<uint32_t> read_number(std::string_view text) {
  // One optional "+" is allowed, so "+5" reads as 5, but "" and "+" alone do not.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so a long string of digits is rejected before the 64-bit value
    // could overflow.
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// The one moment the local date and clock time name, or nothing in a gap or a repeated hour.
std::optional<std::time_t> unique_local_moment(const std::tm& date, int hour, int minute) {
  std::optional<std::time_t> found;
  int matches = 0;
  // mktime is tried with both DST flags, since the same wall time can map differently under each.
  for (const int dst : {0, 1}) {
    std::tm probe = date;
    probe.tm_hour = hour;
    probe.tm_min = minute;
    probe.tm_sec = 0;
    probe.tm_isdst = dst;
    const std::time_t t = std::mktime(&probe);
    if (t == static_cast<std::time_t>(-1)) continue;
    std::tm back{};
    if (!to_local(t, back)) continue;
    // The round trip must give back the asked date and time under the same flag; mktime moves a
    // time that falls in a gap, so such a time fails here.
    if (back.tm_isdst != dst || back.tm_year != date.tm_year || back.tm_mon != date.tm_mon ||
        back.tm_mday != date.tm_mday || back.tm_hour != hour || back.tm_min != minute)
      continue;
    // Both flags yielding the same instant count once; two different instants mean a repeated hour
    // and give nothing.
    if (!found || *found != t) ++matches;
    found = t;
  }
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

std::optional<core::SystemTime> next_clock_time(std::string_view text, core::SystemTime now) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto hours = read_number(core::trim_unicode(text.substr(0, colon)));
  const auto minutes = read_number(core::trim_unicode(text.substr(colon + 1)));
  // Hours 0..23 and minutes 0..59 only; blanks around each part were trimmed before reading.
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;

  const std::time_t now_t = std::chrono::system_clock::to_time_t(now);
  std::tm today{};
  if (!to_local(now_t, today)) return std::nullopt;
  const auto candidate_t = unique_local_moment(today, static_cast<int>(*hours), static_cast<int>(*minutes));
  if (!candidate_t) return std::nullopt;
  const core::SystemTime candidate = std::chrono::system_clock::from_time_t(*candidate_t);
  if (candidate > now) return candidate;
  // A time equal to now or already passed today moves to 24 hours later.
  return candidate + std::chrono::hours(24);
}

std::string clock_time_text(core::SystemTime moment) {
  const std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  if (!to_local(t, local)) return {};
  char out[16];
  // "HH:MM" is five characters, so the 16-byte buffer holds it; n is the count strftime wrote.
  const size_t n = std::strftime(out, sizeof out, "%H:%M", &local);
  return std::string(out, n);
}

}  // namespace ostrel::gui::ui
