/*
 * Runs child programs with posix_spawn, their stdin and stdout connected to pipes held by this
 * process. ChildProcess keeps a long-lived child whose output is read one line at a time with a
 * deadline, and the destructor closes the pipes, gives the child two seconds to exit, then kills
 * it. run_and_capture runs a program to completion with stdin closed, collects stdout and stderr
 * together, and throws with the stderr text when the exit is not clean.
 */
#include "support/processes/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace ostrel::test {
namespace {

// The const_cast only fits exec's signature; the strings stay owned by argv.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// stdin and stdout are pipes, and stderr too when err_fd is given.
pid_t spawn_with_pipes(const std::vector<std::string>& argv, int* in_fd, int* out_fd, int* err_fd = nullptr) {
  int in[2], out[2], err[2] = {-1, -1};
  // The pipes are made close-on-exec so the parent's ends do not leak into the child; the dup2
  // calls below give the child unflagged copies.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || (err_fd && pipe2(err, O_CLOEXEC) != 0))
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  if (err_fd) posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  pid_t pid = -1;
  auto args = c_argv(argv);
  // posix_spawn does no PATH search, so argv[0] must be a path. The child inherits this process's
  // environment.
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops the child's ends so that end of file arrives when the child closes its own.
  close(in[0]);
  close(out[1]);
  if (err_fd) close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    if (err_fd) close(err[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  *in_fd = in[1];
  *out_fd = out[0];
  if (err_fd) *err_fd = err[0];
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  pid_ = spawn_with_pipes(argv, &stdin_fd_, &stdout_fd_);
}

// Closing stdin signals end of input. The child then gets up to 100 × 20 ms, two seconds, to exit
// before SIGKILL.
ChildProcess::~ChildProcess() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (stdout_fd_ >= 0) close(stdout_fd_);
  if (pid_ <= 0) return;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // take_line is tried before every wait, so lines already in buffered_ come back without
    // reading.
    if (std::string line; take_line(line)) return line;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Unlike ChildGroup::read_line, a time-out or end of output throws rather than returning an
    // empty line.
    if (left.count() <= 0) throw std::runtime_error("no line from the child process in time");
    pollfd p{stdout_fd_, POLLIN, 0};
    // A poll time-out or error loops back, and the deadline check above then ends the call.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(stdout_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the child process closed its output");
    buffered_.append(buf, static_cast<size_t>(n));
  }
}

std::string run_and_capture(const std::vector<std::string>& argv) {
  int in_fd = -1, out_fd = -1, err_fd = -1;
  const pid_t pid = spawn_with_pipes(argv, &in_fd, &out_fd, &err_fd);
  // Closing stdin at once gives the child end of file on input.
  close(in_fd);
  std::string text[2];
  // Both pipes are polled together, so a child that writes much to one stream cannot block while
  // the other is being read.
  pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  while (p[0].fd >= 0 || p[1].fd >= 0) {
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        text[i].append(buf, static_cast<size_t>(n));
        continue;
      }
      // End of file or a read error closes that stream, and the loop ends once both are closed.
      close(p[i].fd);
      p[i].fd = -1;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A death by signal is shown as a negative code, so SIGKILL reads as exit -9.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    throw std::runtime_error(argv[0] + " failed (exit " + std::to_string(code) + "): " + text[1]);
  }
  return text[0];
}

}  // namespace ostrel::test
