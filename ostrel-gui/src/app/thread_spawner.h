// Starts the application's worker and background threads, detached: nothing waits for them.
#pragma once

#include <functional>

#include "core/result.h"

namespace ostrel::gui::app {

class ThreadSpawner {
 public:
  virtual ~ThreadSpawner() = default;
  // Starts the job on a thread of its own; an error when the system refuses a new thread
  // (the job is then never run).
  virtual core::Status spawn(std::function<void()> job) = 0;
};

// A new detached std::thread per job.
class SystemThreadSpawner final : public ThreadSpawner {
 public:
  core::Status spawn(std::function<void()> job) override;
};

}  // namespace ostrel::gui::app
