/*
 * Tests that a spawned child writes both stdout and stderr into one append-mode log and gets empty
 * input. It also checks that the child inherits no stray descriptors, that exit codes are reported
 * (a killed child as 128 plus the signal number), and that the child is reaped even when its
 * handle is dropped. open_log opens the log once and duplicates it for stderr. start spawns
 * /bin/sh by default with both handles and fails the case with the spawn error's display text.
 */
#include "os/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"

namespace ostrel::gui::os {
namespace {

using namespace std::chrono_literals;

struct Log {
  OutputFile out;
  OutputFile err;
};

Log open_log(const std::filesystem::path& p) {
  auto out = OutputFile::open_append(p);
  EXPECT_TRUE(out.ok());
  // stderr shares the one opened log, so the child's two streams land in the file in the order
  // they are written, as the first case's expected text relies on.
  auto err = out->duplicate();
  EXPECT_TRUE(err.ok());
  return {std::move(*out), std::move(*err)};
}

ChildProcess start(const std::vector<std::string>& args, const Log& log,
                   const std::filesystem::path& program = "/bin/sh") {
  auto child = ChildProcess::spawn(program, args, log.out, log.err);
  EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.error().display());
  return std::move(*child);
}

TEST(ChildProcess, OutputIsAppendedAndInputIsEmpty) {
  test::TempDir dir;
  const auto path = dir.write("driver.log", "before\n");
  auto log = open_log(path);
  ASSERT_TRUE(log.out.write("header\n").ok());
  // cat copies stdin; because the child's input is empty it ends at once, so "done" follows "err"
  // directly with nothing in between.
  auto child = start({"-c", "echo out; echo err >&2; cat; echo done"}, log);
  auto code = child.wait();
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 0);
  // The log was opened for append after "before" was written, so the header and the child's output
  // follow it instead of overwriting it.
  EXPECT_EQ(test::read_all(path), "before\nheader\nout\nerr\ndone\n");
}

TEST(ChildProcess, NoOtherDescriptorIsInherited) {
  test::TempDir dir;
  auto log = open_log(dir / "out.log");
  // Opened without close-on-exec on purpose.
  const int leaky = ::open((dir / "secret").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaky, 3);
  const std::string fd = std::to_string(leaky);
  // /dev/fd/N exists in the child only if descriptor N was inherited; the shell prints "closed"
  // when the spawn left it behind.
  auto child = start({"-c", "if [ -e /dev/fd/" + fd + " ]; then echo open; else echo closed; fi"}, log);
  ASSERT_TRUE(child.wait().ok());
  ::close(leaky);
  EXPECT_EQ(test::read_all(dir / "out.log"), "closed\n");
}

TEST(ChildProcess, ExitCodesKillAndWait) {
  test::TempDir dir;
  auto log = open_log(dir / "out.log");
  auto three = start({"-c", "exit 3"}, log);
  EXPECT_EQ(*three.wait(), 3);
  EXPECT_EQ(three.try_wait(), 3);

  auto sleeper = start({"30"}, log, "sleep");  // a bare name is looked up on PATH
  EXPECT_FALSE(sleeper.try_wait().has_value());
  ASSERT_TRUE(sleeper.kill().ok());
  // A child ended by SIGKILL (signal 9) is reported as 128 + 9 = 137, the shell's convention.
  EXPECT_EQ(*sleeper.wait(), 128 + 9);
  EXPECT_TRUE(sleeper.kill().ok());  // already reaped: nothing to do

  auto missing = ChildProcess::spawn(dir / "no-such-program", {}, log.out, log.err);
  ASSERT_FALSE(missing.ok());
  // The error text is the system's message for a missing file, with no program name before it.
  EXPECT_EQ(missing.error().display(), "No such file or directory");
}

TEST(ChildProcess, DroppedHandleLeavesNoZombie) {
  test::TempDir dir;
  auto log = open_log(dir / "out.log");
  uint64_t pid = 0;
  {
    auto child = start({"-c", "exit 0"}, log);
    pid = child.id();
  }
  // After the handle is destroyed, the pid's /proc entry disappears only once the exited child is
  // reaped; a zombie would keep it.
  const auto proc = std::filesystem::path("/proc") / std::to_string(pid);
  EXPECT_TRUE(test::wait_until([&] { return !std::filesystem::exists(proc); }))
      << "process " << pid << " was not reaped";
}

}  // namespace
}  // namespace ostrel::gui::os
