// A pacer whose waits a stop cuts short: the waits it hands on, and none once the flag is up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "core/stoppable_pacer.h"

namespace ostrel::core {
namespace {

using namespace std::chrono_literals;

// Records the plain waits it is asked for; a hook may raise the flag after one.
class StepPacer final : public Pacer {
 public:
  void sleep_for(std::chrono::milliseconds d) override {
    steps.push_back(d);
    if (after_step) after_step();
  }
  SystemTime now() override { return SystemTime{}; }
  LocalTime local_now() override { return LocalTime{}; }

  std::vector<std::chrono::milliseconds> steps;
  std::function<void()> after_step;
};

TEST(StoppablePacerTest, WaitsInStepsThatTheStopEnds) {
  const struct {
    const char* name;
    std::chrono::milliseconds wait;
    int stop_after;  // the step after which the flag is raised; 0: never
    std::vector<std::chrono::milliseconds> steps;
  } cases[] = {
      {"a short wait in one step", 100ms, 0, {100ms}},
      {"a long wait in steps of 250 ms", 600ms, 0, {250ms, 250ms, 100ms}},
      {"a stop during the wait ends it", 3000ms, 2, {250ms, 250ms}},
      {"nothing once the flag is up", 3000ms, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StepPacer inner;
    std::atomic<bool> stop{c.stop_after < 0};
    inner.after_step = [&] {
      if (static_cast<int>(inner.steps.size()) == c.stop_after) stop = true;
    };
    StoppablePacer pacer(inner, stop);
    pacer.sleep_for(c.wait);
    EXPECT_EQ(inner.steps, c.steps);
  }
}

}  // namespace
}  // namespace ostrel::core
