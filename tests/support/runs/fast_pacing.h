// A core::Pacer for tests: records every wait as asked (a wait that a stop ends as one wait),
// sleeps only a fraction of it, and can show a chosen local time.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/pacer.h"

namespace ostrel::test {

class FastPacing final : public core::Pacer {
 public:
  // Each wait sleeps for its length divided by `divisor` (0: not at all).
  explicit FastPacing(int divisor = 0) : divisor_(divisor) {}

  void sleep_for(std::chrono::milliseconds d) override {
    const auto [before, after] = record(d);
    if (before) before(d);
    if (divisor_ > 0) std::this_thread::sleep_for(d / divisor_);
    if (after) after(d);
  }
  // The shortened wait in slices, ending early once `stop` is raised (before the wait, too).
  void sleep_unless_stopped(std::chrono::milliseconds d, const std::atomic<bool>& stop) override {
    const auto [before, after] = record(d);
    if (before) before(d);
    const auto end = std::chrono::steady_clock::now() + (divisor_ > 0 ? d / divisor_ : d * 0);
    while (!stop.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - std::chrono::steady_clock::now(),
                                                                                std::chrono::milliseconds(2)));
    if (stop.load()) {
      std::lock_guard lock(mutex_);
      ++cut_short_;
    }
    if (after) after(d);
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

  // The waits that a stop ended (or found ended) before their time.
  int cut_short() const {
    std::lock_guard lock(mutex_);
    return cut_short_;
  }

  // Called after each wait with its length (e.g. to raise a stop flag at a chosen point).
  std::function<void(std::chrono::milliseconds)> on_sleep;
  // Called as each wait begins: a stop raised here comes during the wait.
  std::function<void(std::chrono::milliseconds)> during_sleep;

 private:
  using Hook = std::function<void(std::chrono::milliseconds)>;
  std::pair<Hook, Hook> record(std::chrono::milliseconds d) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(d);
    return {during_sleep, on_sleep};
  }

  int divisor_;
  int cut_short_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> sleeps_;
  std::optional<core::LocalTime> local_;
};

}  // namespace ostrel::test
