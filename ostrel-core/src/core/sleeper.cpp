/*
 * Sleeps the calling thread for the program's real waits.
 */
#include "core/sleeper.h"

#include <thread>

namespace ostrel::core {

// Zero or negative durations return at once.
void SystemSleeper::sleep_for(std::chrono::milliseconds d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

// One function-local instance, shared by every caller.
Sleeper& system_sleeper() {
  static SystemSleeper sleeper;
  return sleeper;
}

}  // namespace ostrel::core
