/*
 * Finds the installed browser's version on POSIX by running candidate programs with --version.
 * run_for_stdout spawns each one with standard input and error on the null device and standard
 * output on a pipe. It reads until end of file, the deadline or 64 KiB, then reaps the child,
 * killing it if it still runs at the deadline. One deadline covers both reading and waiting.
 * version_from_programs takes the first output that holds a version token.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "os/installed_chrome.h"

extern char** environ;

namespace ostrel::gui::os {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxOutput = 64 * 1024;

// Clamped at 0, so past the deadline poll returns at once and the wait loop kills the child.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Standard output of the program, read until it closes or the time is up; none when it
// cannot be started.
std::optional<std::string> run_for_stdout(const std::filesystem::path& program, std::chrono::milliseconds timeout) {
  int pipe_fds[2];
  // Both ends are close-on-exec; the write end reaches the child only as its standard output
  // through dup2.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  std::string path = program.native();
  std::string flag = "--version";
  char* argv[] = {path.data(), flag.data(), nullptr};
  pid_t pid = 0;
  const bool search_path = path.find('/') == std::string::npos;
  const int rc = search_path ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv, environ)
                             : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }

  const auto deadline = Clock::now() + timeout;
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A time-out (0) or poll error ends reading, keeping what was read so far.
    if (ready <= 0) break;
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Output is capped near 64 KiB, which is plenty for a version line.
    if (out.size() >= kMaxOutput) break;
  }
  ::close(pipe_fds[0]);

  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // The loop ends once the child is reaped or waitpid fails with anything but EINTR.
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (r == 0 && remaining_ms(deadline) == 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    // The loop checks every 10 ms until the deadline.
    if (r == 0) ::usleep(10 * 1000);
  }
  // What was read is returned even when the child was killed or printed nothing.
  return out;
}

}  // namespace

std::optional<std::string> version_from_programs(const std::vector<std::filesystem::path>& programs,
                                                 std::chrono::milliseconds timeout) {
  for (const auto& program : programs) {
    const auto out = run_for_stdout(program, timeout);
    if (!out) continue;
    // A program that starts but prints no version token moves the search on to the next one.
    if (auto version = first_version_token(*out)) return version;
  }
  return std::nullopt;
}

std::optional<std::string> SystemChromeVersion::installed_version() {
  // Each program gets its own 10-second deadline, so the search can take up to about 20 seconds.
  return version_from_programs({"chromium", "google-chrome"}, std::chrono::seconds(10));
}

}  // namespace ostrel::gui::os
