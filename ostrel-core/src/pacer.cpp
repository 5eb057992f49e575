/*
 * Backs the Pacer interface with real thread sleeps and the system clock, and hands out one shared
 * instance of it.
 */
#include "pacer.h"

#include <thread>

namespace ostrel::core {

void SystemPacer::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

SystemTime SystemPacer::now() { return std::chrono::system_clock::now(); }

LocalTime SystemPacer::local_now() { return to_local_time(now()); }

Pacer& system_pacer() {
  // A function-local static is built once, on the first call, and every later call returns that
  // same object.
  static SystemPacer pacer;
  return pacer;
}

}  // namespace ostrel::core
