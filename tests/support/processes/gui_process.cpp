/*
 * Starts child programs with posix_spawnp under an environment built from scratch and waits for
 * them against a deadline. It can capture a child's stdout through a pipe, and it runs a private
 * Xvfb server whose display number comes back over an inherited descriptor. spawn_with is the
 * single spawning path: spawn_process, run_process and XvfbDisplay all go through it and differ
 * only in whether stdout is redirected. wait_process sends SIGKILL and reaps the child once its
 * time-out runs out, and run_process kills a child whose output has not ended by its deadline.
 */
#include "support/processes/gui_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace ostrel::test {
namespace {

// The pointers point into the strings themselves and end with the null that posix_spawnp needs.
// They stay valid only while texts is neither resized nor destroyed, so callers keep the vectors
// alive across the spawn.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn_with(const std::vector<std::string>& argv, const Environment& env,
                 const std::optional<std::filesystem::path>& cwd, int stdout_fd) {
  // posix_spawnp takes mutable char* arrays, so argv is copied. The map becomes NAME=value
  // strings, and the child sees only these variables.
  std::vector<std::string> args = argv;
  std::vector<std::string> vars;
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  auto arg_ptrs = c_strings(args);
  auto env_ptrs = c_strings(vars);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative stdout_fd leaves the child's stdout as the parent's. Otherwise dup2 in the child
  // clears close-on-exec on the new stdout.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  // addchdir_np is a glibc extension. The directory change happens in the child before the program
  // is executed.
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp reports failure through its return code, and any nonzero code becomes -1.
  return rc == 0 ? pid : -1;
}

}  // namespace

Environment base_environment() {
  Environment env;
  const char* path = std::getenv("PATH");
  // With PATH unset, a fixed list is used so that posix_spawnp can still search for programs.
  env["PATH"] = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  return env;
}

pid_t spawn_process(const std::vector<std::string>& argv, const Environment& env,
                    const std::optional<std::filesystem::path>& cwd) {
  return spawn_with(argv, env, cwd, -1);
}

std::optional<int> wait_process(pid_t pid, std::chrono::milliseconds timeout) {
  if (pid <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A death by signal maps to 128 plus the signal number, so SIGKILL (9) gives 137.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A negative result means the pid cannot be waited for, e.g. it is not our child or has
    // already been reaped.
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Finished run_process(const std::vector<std::string>& argv, const Environment& env, std::chrono::milliseconds timeout) {
  int fds[2];
  // Close-on-exec on both ends keeps the pipe out of the child except through the dup2 onto
  // stdout. The parent's write end is closed right after the spawn, so EOF arrives when the
  // child's copy closes.
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = spawn_with(argv, env, std::nullopt, fds[1]);
  close(fds[1]);
  Finished f;
  // The time-out covers the reading too: a program that waits for ever (xdotool's --sync)
  // keeps its output open.
  const auto end = std::chrono::steady_clock::now() + timeout;
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd pfd{fds[0], POLLIN, 0};
    // A zero from poll means the deadline passed with no output. The child is killed so that
    // wait_process below reaps it quickly.
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) == 0) {
      if (pid > 0) kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero is EOF: every writer has closed the pipe.
    if (n <= 0) break;
    f.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  // The wait gets whatever time is left, clamped to zero. A child that is killed or cannot be
  // waited for gives status -1.
  f.status = wait_process(pid, std::max(left, std::chrono::milliseconds(0))).value_or(-1);
  return f;
}

XvfbDisplay::XvfbDisplay() {
  int fds[2];
  // On any early failure pid_ stays -1 and ok() is false.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // The writing end must reach Xvfb: drop close-on-exec on it alone.
  fcntl(fds[1], F_SETFD, 0);
  Environment env = base_environment();
  pid_ = spawn_with(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1024x24", "-nolisten", "tcp", "-noreset"},
      env, std::nullopt, -1);
  close(fds[1]);
  // Xvfb writes the display number it took once it is ready.
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  // The display number is read one byte at a time up to the newline, with up to 15 seconds for
  // each byte, so "17\n" gives name_ ":17".
  while (poll(&pfd, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // If no digits arrived, name_ stays empty and ok() is false even when the process was started.
  if (!number.empty()) name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // SIGTERM gives Xvfb up to five seconds to exit before it is killed.
    if (!wait_process(pid_, std::chrono::seconds(5))) kill(pid_, SIGKILL);
  }
}

}  // namespace ostrel::test
