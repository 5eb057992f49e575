#include "automation/pacing.h"

#include <thread>

namespace ostrel::gui {

void SystemPacing::sleep_for(std::chrono::milliseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

core::SystemTime SystemPacing::now() { return std::chrono::system_clock::now(); }

core::LocalTime SystemPacing::local_now() { return core::to_local_time(now()); }

Pacing& system_pacing() {
  static SystemPacing pacing;
  return pacing;
}

}  // namespace ostrel::gui
