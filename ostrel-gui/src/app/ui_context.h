// The handle through which the application and its worker threads ask the window for a
// repaint. Copies are cheap and may be handed to any thread; once the window is gone the
// requests are ignored.
#pragma once

#include <chrono>
#include <memory>
#include <utility>

namespace ostrel::gui::app {

// What the window runner (or a test) does with repaint requests. Implementations must be
// callable from any thread.
class RepaintTarget {
 public:
  virtual ~RepaintTarget() = default;
  virtual void request_repaint() = 0;
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
};

class UiContext {
 public:
  UiContext() = default;  // detached: requests go nowhere
  explicit UiContext(std::shared_ptr<RepaintTarget> target) : target_(std::move(target)) {}

  // Run a frame as soon as possible.
  void request_repaint() const {
    if (target_) target_->request_repaint();
  }
  // Run a frame at the latest after `delay` (an earlier request still wins).
  void request_repaint_after(std::chrono::milliseconds delay) const {
    if (target_) target_->request_repaint_after(delay);
  }

 private:
  std::shared_ptr<RepaintTarget> target_;
};

}  // namespace ostrel::gui::app
