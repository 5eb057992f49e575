/*
 * Real sleeps and clock readings for the Pacer interface, plus one shared SystemPacer. The
 * clock-string helper reads local time through whichever pacer it is given, so a test pacer
 * controls that too.
 */
#include "core/pacer.h"

#include <algorithm>
#include <thread>

#include <fmt/format.h>

namespace ostrel::core {

void Pacer::sleep_unless_stopped(std::chrono::milliseconds duration, const std::atomic<bool>& stop) {
  constexpr std::chrono::milliseconds kStep{250};
  // Each step goes through the virtual sleep_for, so a test pacer that returns at once ends this
  // loop without real waiting. For example, 600 ms runs as 250, 250, 100.
  while (duration.count() > 0 && !stop.load()) {
    const auto step = std::min(duration, kStep);
    sleep_for(step);
    duration -= step;
  }
}

void SystemPacer::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

SystemTime SystemPacer::now() { return std::chrono::system_clock::now(); }

LocalTime SystemPacer::local_now() { return to_local_time(now()); }

Pacer& system_pacer() {
  static SystemPacer pacer;
  return pacer;
}

std::string now_hms(Pacer& pacing) {
  const LocalTime t = pacing.local_now();
  return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

}  // namespace ostrel::core
