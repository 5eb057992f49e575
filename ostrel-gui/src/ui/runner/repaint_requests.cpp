/*
 * Keeps two kinds of repaint request in atomics. pending_ holds an immediate frame, and deadline_
 * holds the earliest delayed one in steady-clock nanoseconds, with the maximum meaning none.
 * Requests may come from any thread, while the loop reads take_due and seconds_to_deadline. wake
 * calls the wake function only from other threads, under the mutex that detach takes.
 */
#include "ui/runner/repaint_requests.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <limits>

namespace ostrel::gui::ui {
namespace {

constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RepaintRequests::RepaintRequests(std::function<void()> wake)
    : ui_thread_(std::this_thread::get_id()),
      wake_(wake ? std::move(wake) : std::function<void()>([] { glfwPostEmptyEvent(); })),
      deadline_(kNoDeadline) {}

void RepaintRequests::request_repaint() {
  pending_ = true;
  wake();
}

void RepaintRequests::request_repaint_after(std::chrono::milliseconds delay) {
  const int64_t at = now_ns() + std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count();
  int64_t current = deadline_.load();
  // The deadline is only ever lowered. On a lost race current is reloaded, so a later request
  // never pushes back an earlier one.
  while (at < current && !deadline_.compare_exchange_weak(current, at)) {
  }
  if (at < current) wake();  // only an earlier deadline changes the loop's wait
}

void RepaintRequests::detach() {
  std::lock_guard lock(mutex_);
  alive_ = false;
}

bool RepaintRequests::take_due() {
  bool due = pending_.exchange(false);
  int64_t deadline = deadline_.load();
  if (deadline != kNoDeadline && now_ns() >= deadline) {
    deadline_.compare_exchange_strong(deadline, kNoDeadline);  // a newer, earlier request stays
    due = true;
  }
  return due;
}

double RepaintRequests::seconds_to_deadline() const {
  if (pending_) return 0.0;
  const int64_t deadline = deadline_.load();
  if (deadline == kNoDeadline) return -1.0;
  // A past deadline gives 0 rather than a negative wait, and 1.5e9 ns left gives 1.5.
  return static_cast<double>(std::max<int64_t>(0, deadline - now_ns())) / 1e9;
}

void RepaintRequests::wake() {
  if (std::this_thread::get_id() == ui_thread_) return;
  std::lock_guard lock(mutex_);  // the window cannot go away while it is woken
  if (alive_) wake_();
}

}  // namespace ostrel::gui::ui
