/*
 * Starts a helper program with posix_spawnp as the leader of a new process group, with stdin from
 * /dev/null and stdout and stderr sent to a file, a pipe or /dev/null. Alongside it, a shell loop
 * in its own group checks every half second whether this test process is still alive, and once it
 * is gone, kills the helper's whole group. stop() sends SIGTERM to the group, waits out the grace
 * period, sends SIGKILL to whatever is left, reaps the leader, ends the watchdog and closes the
 * pipe. It resets its fields, so calling it again, as the destructor does, does nothing more.
 * read_line builds lines from the pipe in pending_, which keeps any bytes after a newline for the
 * next call.
 */
#include "support/processes/child_group.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace ostrel::test {
namespace {

// A std::map sorts the variables and keeps one value per name. unset_env is applied first and env
// last, so a name listed in both ends up set.
std::vector<std::string> build_environment(const ChildOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& name : options.unset_env) vars.erase(name);
  for (const auto& [name, value] : options.env) vars[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// The pointers point into texts, which must outlive their use, and the list ends with the null
// that exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn_in_own_group(std::vector<std::string> argv, std::vector<std::string> env,
                         posix_spawn_file_actions_t* actions) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 makes the child the leader of a new group whose ID is its own PID, which the
  // negative-PID kills rely on.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Clears the signal mask and resets every signal to its default, so the child inherits neither
  // blocked nor ignored signals from the test process.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  auto args = pointers(argv);
  auto envp = pointers(env);
  pid_t pid = -1;
  // posix_spawnp searches PATH for a bare name, and a failure is returned as an error number
  // rather than set in errno.
  const int rc = posix_spawnp(&pid, args[0], actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

}  // namespace

ChildGroup::ChildGroup(const ChildOptions& options) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_fds[2] = {-1, -1};
  if (options.pipe_stdout) {
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto fd 1 gives it an unflagged
    // copy of the write end only.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  } else if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  } else {
    // File actions run in order, so stderr becomes a copy of whatever stdout was just set to: the
    // pipe or /dev/null.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // A dup2 onto the same number leaves the descriptor open in the child under that number.
  for (const int fd : options.pass_fds) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  try {
    pid_ = spawn_in_own_group(options.argv, build_environment(options), &actions);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    // After a failed start, both pipe ends are closed.
    if (pipe_fds[0] >= 0) close(pipe_fds[0]), close(pipe_fds[1]);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (options.pipe_stdout) {
    // Closing the parent's write end means the pipe reaches end of file once the child and its
    // descendants close it.
    close(pipe_fds[1]);
    stdout_fd_ = pipe_fds[0];
  }

  // Ends the group should this process die without stopping it.
  const std::string script = "while kill -0 " + std::to_string(getpid()) +
                             " 2>/dev/null; do sleep 0.5; done; kill -KILL -" + std::to_string(pid_) + " 2>/dev/null";
  // The watchdog gets quiet stdio and the plain environment, and spawning it in its own group
  // keeps it out of the kills aimed at the helper's group.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  try {
    watchdog_ = spawn_in_own_group({"/bin/sh", "-c", script}, build_environment({}), &quiet);
  } catch (...) {
    // A watchdog that cannot start is not an error; the helper just loses that protection.
    watchdog_ = -1;
  }
  posix_spawn_file_actions_destroy(&quiet);
}

ChildGroup::~ChildGroup() { stop(); }

bool ChildGroup::running() {
  if (reaped_) return false;
  int status = 0;
  // Reaping happens at most once; after that the PID is never waited on again.
  if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

std::string ChildGroup::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Without a pipe, the loop never runs and the result is empty.
  while (stdout_fd_ >= 0) {
    const auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{stdout_fd_, POLLIN, 0};
    // A time-out or poll error gives an empty line and leaves any partial line in pending_.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char buf[512];
    const ssize_t n = read(stdout_fd_, buf, sizeof buf);
    if (n <= 0) return {};
    pending_.append(buf, static_cast<size_t>(n));
  }
  return {};
}

void ChildGroup::stop(std::chrono::milliseconds grace) {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent even after the leader exits, because other members of the group may still be running.
    kill(-pid_, SIGKILL);  // whatever of the group is left
    if (!reaped_) {
      int status = 0;
      waitpid(pid_, &status, 0);
      reaped_ = true;
    }
    pid_ = -1;
  }
  if (watchdog_ > 0) {
    // Kills the watchdog's whole group, the shell and its sleep, then reaps the shell.
    kill(-watchdog_, SIGKILL);
    int status = 0;
    waitpid(watchdog_, &status, 0);
    watchdog_ = -1;
  }
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
}

}  // namespace ostrel::test
