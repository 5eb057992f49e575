#include "core/stoppable_pacer.h"

#include <algorithm>

namespace ostrel::core {

void StoppablePacer::sleep_for(std::chrono::milliseconds duration) {
  constexpr std::chrono::milliseconds kStep{250};
  while (duration.count() > 0 && !stop_.load()) {
    const auto step = std::min(duration, kStep);
    inner_.sleep_for(step);
    duration -= step;
  }
}

}  // namespace ostrel::core
