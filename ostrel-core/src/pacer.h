// Waits and the local hour behind an interface, so tests can run a run's timing instantly.
#pragma once

#include <chrono>

namespace ostrel::core {

class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
  // The current local hour, 0 to 23.
  virtual int local_hour() = 0;
};

// Real waits and the real clock.
Pacer& system_pacer();

}  // namespace ostrel::core
