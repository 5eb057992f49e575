// Runs programs for the tests that open real windows: a private Xvfb display and child
// processes with an environment of the test's choosing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

using Environment = std::map<std::string, std::string>;

// The environment a child gets by default: PATH and the given extras, nothing else of ours.
Environment base_environment();

// Starts a program; -1 when it could not be started.
pid_t spawn_process(const std::vector<std::string>& argv, const Environment& env,
                    const std::optional<std::filesystem::path>& cwd = std::nullopt);

// Waits for the child's exit status (killing it after the time-out; nothing then).
std::optional<int> wait_process(pid_t pid, std::chrono::milliseconds timeout);

// Runs a program to its end and returns its exit status and standard output.
struct Finished {
  int status = -1;
  std::string out;
};
Finished run_process(const std::vector<std::string>& argv, const Environment& env,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

// An Xvfb server on a free display, stopped at the end.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // e.g. ":17"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace ostrel::test
