// A sleeper that records every pause asked for and sleeps only a fraction of it.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sleeper.h"

namespace ostrel::test {

class ScaledSleeper final : public core::Sleeper {
 public:
  explicit ScaledSleeper(int divisor) : divisor_(divisor) {}

  void sleep_for(std::chrono::milliseconds d) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_.push_back(d);
    }
    if (divisor_ > 0) std::this_thread::sleep_for(d / divisor_);
  }

  std::vector<std::chrono::milliseconds> asked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  int divisor_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> asked_;
};

}  // namespace ostrel::test
