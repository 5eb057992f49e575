// Blocking waits behind an interface, so tests can shorten product pauses.
#pragma once

#include <chrono>

namespace ostrel::core {

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep_for(std::chrono::milliseconds d) = 0;
};

// Sleeps the calling thread for the whole time.
class SystemSleeper final : public Sleeper {
 public:
  void sleep_for(std::chrono::milliseconds d) override;
};

// A process-wide SystemSleeper.
Sleeper& system_sleeper();

}  // namespace ostrel::core
