// One program per data folder: a second lock on the folder is refused while the first is held,
// also from a child the holder started, and the holder's process id can be read back.
#include "os/instance_lock.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include "support/processes/gui_process.h"
#endif

#include "support/files/temp_dir.h"

namespace ostrel::gui::os {
namespace {

uint64_t own_process_id() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<uint64_t>(::getpid());
#endif
}

TEST(InstanceLock, OneHolderPerDataFolder) {
  test::TempDir dir;
  test::TempDir other;
  std::optional<InstanceLock> first = InstanceLock::acquire(dir.path());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->holds());
  EXPECT_EQ(instance_lock_holder(dir.path()), own_process_id());
  EXPECT_FALSE(InstanceLock::acquire(dir.path())) << "a second start on the same folder";
  EXPECT_TRUE(InstanceLock::acquire(other.path())) << "another data folder is another program";

  // Moved, the lock is still held; released, the folder is free again.
  std::optional<InstanceLock> moved = std::move(first);
  first.reset();
  EXPECT_FALSE(InstanceLock::acquire(dir.path()));
  moved.reset();
  std::optional<InstanceLock> again = InstanceLock::acquire(dir.path());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->holds());
}

TEST(InstanceLock, AFolderWithoutRoomForTheLockHoldsNothingAndRefusesNobody) {
  test::TempDir dir;
  const std::filesystem::path missing = dir / "нет такой папки";
  std::optional<InstanceLock> lock = InstanceLock::acquire(missing);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(lock->holds());
  EXPECT_TRUE(InstanceLock::acquire(missing));
  EXPECT_FALSE(instance_lock_holder(missing));
}

#ifndef _WIN32
TEST(InstanceLock, AChildThatOutlivesTheHolderDoesNotKeepTheFolder) {
  // A driver the program started runs on after it: the lock must not go with it.
  test::TempDir dir;
  std::optional<InstanceLock> lock = InstanceLock::acquire(dir.path());
  ASSERT_TRUE(lock && lock->holds());
  const pid_t child = test::spawn_process({"sleep", "600"}, test::base_environment());
  ASSERT_GT(child, 0);
  lock.reset();
  EXPECT_TRUE(InstanceLock::acquire(dir.path())) << "the child inherited the lock";
  ::kill(child, SIGKILL);
  (void)test::wait_process(child, std::chrono::seconds(30));
}
#endif

}  // namespace
}  // namespace ostrel::gui::os
