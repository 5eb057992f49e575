// A pacer whose waits end once a stop flag is raised: waits of steps that a stop cuts short.
#pragma once

#include <atomic>

#include "core/pacer.h"

namespace ostrel::core {

class StoppablePacer final : public Pacer {
 public:
  StoppablePacer(Pacer& inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}

  // Nothing once the flag is raised; otherwise the inner pacer's wait that the flag ends
  // (Pacer::sleep_unless_stopped).
  void sleep_for(std::chrono::milliseconds duration) override;
  SystemTime now() override { return inner_.now(); }
  LocalTime local_now() override { return inner_.local_now(); }

 private:
  Pacer& inner_;
  const std::atomic<bool>& stop_;
};

}  // namespace ostrel::core
