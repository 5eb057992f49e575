// xdg-open, started directly with the target as its only argument.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "os/shell.h"

extern char** environ;

namespace ostrel::gui::os {

core::Status open_with_default_handler(std::string_view target) {
  if (target.empty()) return core::make_error("nothing to open");
  if (target.front() == '-') return core::make_error("a target starting with \"-\" is refused");
  if (target.find('\0') != std::string_view::npos) return core::make_error("the target holds a NUL character");

  std::string program = "xdg-open";
  std::string arg(target);
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return core::make_error(std::string("xdg-open: ") + std::strerror(rc));
  // The handler may keep running (a browser started by it); reap it without waiting here.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return core::ok_status();
}

}  // namespace ostrel::gui::os
