// Child processes for tests: a long-running helper (a local server) and one-shot commands.
// In the Windows build they are Debian's programs, started on the Linux side by
// scripts/windows/linux_launcher.py (support/processes/win/child_process.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::test {

// A started program with a pipe on its stdin and its stdout (its stderr is the test's). The
// destructor closes stdin (helpers exit on that), waits a moment and kills the child if it is
// still there.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its stdout, without the line feed; throws after the time-out or at EOF.
  std::string read_line(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  // Moves the first whole line of buffered_ (without its line feed) to line.
  bool take_line(std::string& line) {
    const size_t nl = buffered_.find('\n');
    if (nl == std::string::npos) return false;
    line = buffered_.substr(0, nl);
    buffered_.erase(0, nl + 1);
    return true;
  }

#ifdef _WIN32
  uintptr_t socket_ = UINTPTR_MAX;  // the connection to the launcher
  bool ended_ = false;
#else
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
#endif
  std::string buffered_;
};

// Runs a program to its end (stdin empty) and returns its stdout; throws when it cannot start
// or exits with another code than 0 (the message has the code and the program's stderr).
std::string run_and_capture(const std::vector<std::string>& argv);

}  // namespace ostrel::test
