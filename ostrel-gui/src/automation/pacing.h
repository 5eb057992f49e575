// The one source of waits and clock readings of a browser run, so tests can speed runs up.
#pragma once

#include <chrono>

#include "sleeper.h"
#include "time_format.h"

namespace ostrel::gui {

// Waits (sleep_for, from core::Sleeper) and the clock.
class Pacing : public core::Sleeper {
 public:
  // The current moment.
  virtual core::SystemTime now() = 0;
  // The current local date and time.
  virtual core::LocalTime local_now() = 0;

  int local_hour() { return local_now().hour; }
};

// Real sleeps and the system clock.
class SystemPacing final : public Pacing {
 public:
  void sleep_for(std::chrono::milliseconds duration) override;
  core::SystemTime now() override;
  core::LocalTime local_now() override;
};

// One process-wide instance of SystemPacing.
Pacing& system_pacing();

}  // namespace ostrel::gui
