// Waiting in tests for what another process or thread brings about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ostrel::test {

// Checks `done` every few milliseconds until it holds (true) or `limit` has passed (false).
// The limit only ends a broken run; it lies far beyond what a loaded machine needs.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace ostrel::test
