/*
 * Forwards waits to the inner pacer and skips them outright once the shared stop flag is set.
 */
#include "core/stoppable_pacer.h"

namespace ostrel::core {

void StoppablePacer::sleep_for(std::chrono::milliseconds duration) {
  if (!stop_.load()) inner_.sleep_unless_stopped(duration, stop_);
}

}  // namespace ostrel::core
