// Waits and clock readings of a run behind one interface, so tests can run its timing instantly.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "core/time_format.h"

namespace ostrel::core {

class Pacer {
 public:
  virtual ~Pacer() = default;
  // Blocks the calling thread for `duration` (a test's pacer may shorten it).
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  // The current moment.
  virtual SystemTime now() = 0;
  // The current local date and time.
  virtual LocalTime local_now() = 0;

  // The current local hour, 0 to 23.
  int local_hour() { return local_now().hour; }

  // Waits `duration` or until `stop` is raised, whichever comes first. By default in steps of
  // sleep_for of at most 250 ms with the flag looked at between them.
  virtual void sleep_unless_stopped(std::chrono::milliseconds duration, const std::atomic<bool>& stop);
};

// Real sleeps and the system clock.
class SystemPacer final : public Pacer {
 public:
  void sleep_for(std::chrono::milliseconds duration) override;
  SystemTime now() override;
  LocalTime local_now() override;
};

// One process-wide SystemPacer.
Pacer& system_pacer();

// The pacer's local time as "%H:%M:%S".
std::string now_hms(Pacer& pacing);

}  // namespace ostrel::core
