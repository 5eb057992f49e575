/*
 * Decides whether an hour falls in the daily send window, directly or at the pacer's current local
 * hour.
 */
#include "core/send_window.h"

namespace ostrel::core {

// From 9 to 18: 9 is in, 18 is out. From 22 to 6: 23 and 3 are in, 6 and 12 are out.
bool hour_in_send_window(int hour, std::uint32_t from, std::uint32_t to) {
  const auto h = static_cast<std::uint32_t>(hour);
  if (from == to) return true;
  if (from < to) return from <= h && h < to;
  return h >= from || h < to;
}

bool in_send_window(Pacer& pacing, std::uint32_t from, std::uint32_t to) {
  return hour_in_send_window(pacing.local_hour(), from, to);
}

}  // namespace ostrel::core
