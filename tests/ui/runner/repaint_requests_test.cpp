#include "ui/runner/repaint_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ostrel::gui::ui {
namespace {

using namespace std::chrono_literals;

TEST(RepaintRequests, NothingIsDueUntilAsked) {
  RepaintRequests r([] {});
  EXPECT_FALSE(r.take_due());
  EXPECT_LT(r.seconds_to_deadline(), 0.0);
}

TEST(RepaintRequests, ARequestNowIsDueOnce) {
  RepaintRequests r([] {});
  r.request_repaint();
  EXPECT_EQ(r.seconds_to_deadline(), 0.0);
  EXPECT_TRUE(r.take_due());
  EXPECT_FALSE(r.take_due());
}

TEST(RepaintRequests, TheEarliestDelayWins) {
  RepaintRequests r([] {});
  const auto asked = std::chrono::steady_clock::now();
  r.request_repaint_after(10s);
  r.request_repaint_after(40ms);
  r.request_repaint_after(5s);
  const double left = r.seconds_to_deadline();
  const bool due_early = r.take_due();
  EXPECT_LE(left, 0.040);
  // Not due before its time; a loaded machine may only look once the time has come.
  if (std::chrono::steady_clock::now() - asked < 40ms) {
    EXPECT_GT(left, 0.0);
    EXPECT_FALSE(due_early);
  }
  if (!due_early) {
    while (r.seconds_to_deadline() > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(r.seconds_to_deadline()));
    EXPECT_EQ(r.seconds_to_deadline(), 0.0);
    EXPECT_TRUE(r.take_due());
  }
  EXPECT_LT(r.seconds_to_deadline(), 0.0);  // consumed
}

TEST(RepaintRequests, OnlyOtherThreadsWakeTheLoopAndNotAfterTheWindowIsGone) {
  std::atomic<int> wakes{0};
  RepaintRequests r([&] { ++wakes; });
  r.request_repaint();  // the UI thread itself: the loop is not waiting
  // Far off, so the other thread's 50 ms is earlier however late that thread runs.
  r.request_repaint_after(10min);
  EXPECT_EQ(wakes, 0);

  std::thread([&] {
    r.request_repaint();
    r.request_repaint_after(50ms);  // earlier than 10 min: the wait must shrink
    r.request_repaint_after(10s);   // later: changes nothing
  }).join();
  EXPECT_EQ(wakes, 2);

  r.detach();
  std::thread([&] { r.request_repaint(); }).join();
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(r.take_due());  // the request itself is still recorded
}

TEST(RepaintRequests, ManyThreadsAtOnce) {
  std::atomic<int> wakes{0};
  RepaintRequests r([&] { ++wakes; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) r.request_repaint();
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wakes, 8000);
  EXPECT_TRUE(r.take_due());
  EXPECT_FALSE(r.take_due());
}

}  // namespace
}  // namespace ostrel::gui::ui
