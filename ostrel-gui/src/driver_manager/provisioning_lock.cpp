/*
 * Hands out one function-local static mutex, built on first call and shared process-wide.
 */
#include "driver_manager/provisioning_lock.h"

namespace ostrel::gui::driver_manager {

std::recursive_mutex& provisioning_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace ostrel::gui::driver_manager
