/*
 * Exercises the channel from make_channel, a Sender and Receiver pair in which send reports
 * whether a receiver still exists, try_recv takes one value without blocking and drain takes
 * everything queued. Senders are copied and the receiver is moved. Destroying the receiver makes
 * later sends fail and releases the values still queued. disconnected turns true only once every
 * sender is gone and nothing waits. The last test runs eight threads, each with its own sender
 * copy, to check that values of one sender keep their order.
 */
#include "core/channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::core {
namespace {

TEST(Channel, ValuesArriveInSendingOrderWithoutBlocking) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_FALSE(rx.try_recv().has_value());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(tx.send(i));
  EXPECT_EQ(rx.try_recv(), 0);
  // After try_recv took the first value, drain returns the other four in sending order and leaves
  // the queue empty.
  EXPECT_EQ(rx.drain(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(rx.try_recv().has_value());
}

TEST(Channel, ASendAfterTheReceiverIsGoneFailsQuietly) {
  auto [tx, rx] = make_channel<std::string>();
  Sender<std::string> copy = tx;
  EXPECT_TRUE(copy.send("before"));
  { Receiver<std::string> gone = std::move(rx); }
  EXPECT_FALSE(tx.send("after"));
  EXPECT_FALSE(copy.send("after"));
  // A default-constructed Sender belongs to no channel and fails the same way.
  EXPECT_FALSE(Sender<std::string>().send("nowhere"));
}

TEST(Channel, ValuesLeftWaitingAreReleasedWithTheReceiver) {
  auto [tx, rx] = make_channel<std::shared_ptr<int>>();
  auto value = std::make_shared<int>(7);
  EXPECT_TRUE(tx.send(value));
  // Two owners, the local and the copy held in the queue; dropping the receiver must free the
  // queued copy, bringing the count back to one.
  EXPECT_EQ(value.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(value.use_count(), 1);
}

TEST(Channel, DisconnectedOnceEverySenderIsGoneAndNothingWaits) {
  auto [tx, rx] = make_channel<std::unique_ptr<int>>();  // move-only values
  auto second = std::make_unique<Sender<std::unique_ptr<int>>>(tx);
  EXPECT_TRUE(second->send(std::make_unique<int>(1)));
  { auto gone = std::move(tx); }
  second.reset();
  // Both senders are gone, but the queued value keeps the channel from counting as disconnected
  // until it is taken.
  EXPECT_FALSE(rx.disconnected());  // one value still waits
  auto value = rx.try_recv();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(**value, 1);
  EXPECT_TRUE(rx.disconnected());
}

TEST(Channel, ManySendersOnManyThreads) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, sender = tx] {
      for (int i = 0; i < kEach; ++i) sender.send({t, i});
    });
  std::vector<int> next(kThreads, 0);
  int received = 0;
  // Polls drain until all 16,000 pairs have arrived. Order holds only within one sender, so
  // next[t] tracks the expected index for each thread separately.
  while (received < kThreads * kEach) {
    for (auto& [t, i] : rx.drain()) {
      EXPECT_EQ(i, next[t]) << "values of one sender stay in order";
      next[t] = i + 1;
      ++received;
    }
  }
  for (auto& th : threads) th.join();
  // tx from the structured binding is still in scope, so the channel stays connected after all
  // thread copies are destroyed.
  EXPECT_FALSE(rx.disconnected());  // the first sender is still alive
}

}  // namespace
}  // namespace ostrel::core
