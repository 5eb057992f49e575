// Local time formatting with %-patterns (strftime codes plus "%.3f" for milliseconds).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ostrel::core {

using SystemTime = std::chrono::system_clock::time_point;

// Formats `t` in local time. "%.3f" writes a point and the milliseconds in three digits;
// every other code is strftime's.
std::string format_local_time(SystemTime t, std::string_view pattern);

// Local calendar fields of a moment.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime to_local_time(SystemTime t);

}  // namespace ostrel::core
