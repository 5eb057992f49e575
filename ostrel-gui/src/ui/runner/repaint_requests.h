// Repaint requests of the application and its workers for the window runner's event loop.
// Requests from other threads wake the loop (an empty GLFW event); the UI thread's own
// requests only shorten the loop's next wait.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "app/ui_context.h"

namespace ostrel::gui::ui {

class RepaintRequests final : public app::RepaintTarget {
 public:
  // `wake` interrupts the loop's wait (glfwPostEmptyEvent unless a test gives another).
  explicit RepaintRequests(std::function<void()> wake = {});

  void request_repaint() override;
  void request_repaint_after(std::chrono::milliseconds delay) override;

  // After the window is gone requests wake nothing.
  void detach();

  // Whether a frame is due now; consumes the request that made it due.
  bool take_due();

  // Seconds until the next requested frame: 0 when one is due, negative when none is asked.
  double seconds_to_deadline() const;

 private:
  void wake();

  const std::thread::id ui_thread_;
  const std::function<void()> wake_;
  std::atomic<bool> pending_{false};
  std::atomic<int64_t> deadline_;
  std::mutex mutex_;
  bool alive_ = true;
};

}  // namespace ostrel::gui::ui
