#pragma once
// A forked child that runs a function with the write end of a pipe for its reports (POSIX).
#include <cstddef>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::test {

class ForkedChild {
 public:
  explicit ForkedChild(const std::function<void(int)>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      work(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    read_fd_ = fds[0];
  }
  ~ForkedChild() {
    kill();
    if (read_fd_ >= 0) ::close(read_fd_);
  }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  bool started() const { return pid_ > 0 && read_fd_ >= 0; }

  // Up to `size` bytes the child wrote; 0 when it wrote nothing within `wait_ms` or ended.
  std::size_t read_some(char* into, std::size_t size, int wait_ms) {
    pollfd p{read_fd_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return 0;
    const ssize_t n = ::read(read_fd_, into, size);
    return n <= 0 ? 0 : static_cast<std::size_t>(n);
  }

  // Waits for the child's end: whether it ended by itself with code 0.
  bool wait_ended_well() {
    if (pid_ <= 0) return false;
    int status = 0;
    const bool well = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
    return well;
  }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int read_fd_ = -1;
};

}  // namespace ostrel::test
