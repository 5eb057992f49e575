#include "core/pacer.h"

#include <thread>

#include <fmt/format.h>

namespace ostrel::core {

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
