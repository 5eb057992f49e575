// Starts the application's worker and background threads, detached: nothing waits for them.
#pragma once

#include <functional>

namespace ostrel::gui {

class ThreadSpawner {
 public:
  virtual ~ThreadSpawner() = default;
  virtual void spawn(std::function<void()> job) = 0;
};

// A new detached std::thread per job. A thread the system refuses ends the program.
class SystemThreadSpawner final : public ThreadSpawner {
 public:
  void spawn(std::function<void()> job) override;
};

}  // namespace ostrel::gui
