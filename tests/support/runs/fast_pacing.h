// A core::Pacer for tests: records every wait, sleeps only a fraction of it, and can show a
// chosen local time.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/pacer.h"

namespace ostrel::test {

class FastPacing final : public core::Pacer {
 public:
  // Each wait sleeps for its length divided by `divisor` (0: not at all).
  explicit FastPacing(int divisor = 0) : divisor_(divisor) {}

  void sleep_for(std::chrono::milliseconds d) override {
    std::function<void(std::chrono::milliseconds)> hook;
    {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(d);
      hook = on_sleep;
    }
    if (divisor_ > 0) std::this_thread::sleep_for(d / divisor_);
    if (hook) hook(d);
  }
  core::SystemTime now() override { return std::chrono::system_clock::now(); }
  core::LocalTime local_now() override {
    std::lock_guard lock(mutex_);
    return local_ ? *local_ : core::to_local_time(now());
  }

  // The local time to report from now on.
  void set_local_time(core::LocalTime t) {
    std::lock_guard lock(mutex_);
    local_ = t;
  }
  void set_local_hour(int hour) { set_local_time(core::LocalTime{2026, 12, 13, hour, 0, 0}); }

  // Every wait asked for so far, in order.
  std::vector<std::chrono::milliseconds> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  std::chrono::milliseconds total_sleep() const {
    std::chrono::milliseconds sum{0};
    for (auto d : sleeps()) sum += d;
    return sum;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
  }

  // Called after each wait with its length (e.g. to raise a stop flag at a chosen point).
  std::function<void(std::chrono::milliseconds)> on_sleep;

 private:
  int divisor_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> sleeps_;
  std::optional<core::LocalTime> local_;
};

}  // namespace ostrel::test
