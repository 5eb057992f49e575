// A test's helper process (Xvfb, a driver, a page server) in a process group of its own.
// The group is ended when the object goes, and by a watchdog when the test process dies first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

struct ChildOptions {
  std::vector<std::string> argv;                         // argv[0] is a path or a name on PATH
  std::vector<std::pair<std::string, std::string>> env;  // set on top of this process's environment
  std::vector<std::string> unset_env;
  std::filesystem::path output;  // stdout and stderr appended here; empty: /dev/null
  bool pipe_stdout = false;      // stdout to a pipe instead (read_line)
  std::vector<int> pass_fds;     // descriptors handed on under the same number
};

class ChildGroup {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildGroup(const ChildOptions& options);
  ~ChildGroup();
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // One line of the piped stdout (without "\n"); empty on end of file or time-out.
  std::string read_line(std::chrono::milliseconds timeout);
  // SIGTERM to the whole group, then SIGKILL after `grace`; reaps the child.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = -1;
  pid_t watchdog_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  bool reaped_ = false;
};

}  // namespace ostrel::test
