// One process-wide lock around driver provisioning, so the start-up bootstrap and a run's
// worker never write the same executable or start two drivers on one port at once.
#pragma once

#include <mutex>

namespace ostrel::gui::driver_manager {

// Recursive: a provisioning call may make another one on the same thread.
std::recursive_mutex& provisioning_mutex();

}  // namespace ostrel::gui::driver_manager
