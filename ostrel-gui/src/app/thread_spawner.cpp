/*
 * Runs each job on a new detached std::thread.
 */
#include "app/thread_spawner.h"

#include <string>
#include <system_error>
#include <thread>

namespace ostrel::gui::app {

core::Status SystemThreadSpawner::spawn(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error& e) {
    // Only std::system_error is caught; the job is not run.
    return core::make_error(std::string("не удалось создать поток: ") + e.what());
  }
  // An empty Status is success.
  return {};
}

}  // namespace ostrel::gui::app
