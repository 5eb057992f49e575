/*
 * Starts, ends and reaps child processes on POSIX with posix_spawn. OutputFile wraps a
 * close-on-exec descriptor that spawn hands to the child as its standard output or error through
 * dup2. The child gets the null device on descriptor 0, no other inherited descriptor, no blocked
 * signals and default handling for common signals, and PATH is searched when the program name has
 * no slash. ChildProcess caches the exit code once reaped, so kill, try_wait and wait do nothing
 * further afterwards. An owned child that was never reaped is handed to a detached waiter when
 * released; owned_ false marks a moved-from or released object as inert.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "os/child_process.h"

extern char** environ;

namespace ostrel::gui::os {
namespace {

using core::make_error;

// Callers pass the error number explicitly, either errno saved at once or the code a posix_spawn
// call returned.
std::string errno_text(int e) { return std::strerror(e); }

// Waits for the child in the background so it never stays a zombie.
void reap_in_background(pid_t pid) {
  // The thread holds only the pid, so it keeps blocking in waitpid, retrying on EINTR, after the
  // ChildProcess is gone.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// exit(3) gives 3 and a SIGKILL (9) death gives 137; any other status gives -1.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A posix_spawn object made by `Init` and, when that succeeded, undone by `Destroy`.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  // ok_ records whether Init returned 0 so that only an initialised object is destroyed; copying
  // is deleted because two copies would destroy it twice.
  SpawnObject() { ok_ = Init(&value_) == 0; }
  ~SpawnObject() {
    if (ok_) Destroy(&value_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  T* get() { return &value_; }
  bool ok() const { return ok_; }

 private:
  T value_;
  bool ok_ = false;
};

using SpawnActions =
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttr = SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

}  // namespace

core::Result<OutputFile> OutputFile::open_append(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of every child except through spawn's dup2, whose target
  // does not carry the flag; 0644 applies only when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return make_error(errno_text(errno));
  return OutputFile(fd);
}

void OutputFile::close() {
  // The handle is reset, so closing again, as the destructor does after a move, does nothing.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

core::Status OutputFile::write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Short writes loop on the rest; EINTR retries without advancing.
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(errno_text(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

core::Result<OutputFile> OutputFile::duplicate() const {
  // F_DUPFD_CLOEXEC sets close-on-exec in the same call that makes the copy.
  const int fd = ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return make_error(errno_text(errno));
  return OutputFile(fd);
}

core::Result<ChildProcess> ChildProcess::spawn(const std::filesystem::path& program,
                                               const std::vector<std::string>& args, const OutputFile& out,
                                               const OutputFile& err) {
  SpawnActions actions;
  SpawnAttr attr;
  if (!actions.ok() || !attr.ok()) return make_error(errno_text(ENOMEM));

  // The actions run in order in the child: standard input from the null device, then descriptors 1
  // and 2 from out and err, which may be the same file.
  int rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), static_cast<int>(out.native()), 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), static_cast<int>(err.native()), 2);
  // Every descriptor above the three standard ones is closed in the child, whatever its flags.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  // posix_spawn calls return their error number rather than setting errno, so rc is what is
  // reported.
  if (rc != 0) return make_error(errno_text(rc));

  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The child starts with these signals at their default handling, whatever this process ignores
  // or catches, and with nothing blocked.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  rc = posix_spawnattr_setsigmask(attr.get(), &empty);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(attr.get(), &defaults);
  // Without these flags the mask and defaults above are not applied.
  if (rc == 0) rc = posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc != 0) return make_error(errno_text(rc));

  // argv[0] is the program as given; storage owns the strings and is complete before argv points
  // into it, and argv ends with a null pointer.
  const std::string path = program.native();
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(path);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // "chromium" is searched on PATH; "./tool" or "/usr/bin/tool" is used as is.
  const bool search_path = path.find('/') == std::string::npos;
  rc = search_path ? posix_spawnp(&pid, path.c_str(), actions.get(), attr.get(), argv.data(), environ)
                   : posix_spawn(&pid, path.c_str(), actions.get(), attr.get(), argv.data(), environ);
  if (rc != 0) return make_error(errno_text(rc));
  // The handle is unused on POSIX.
  return ChildProcess(0, static_cast<uint64_t>(pid));
}

void ChildProcess::release() {
  // Only an owned child that was never reaped goes to the background waiter; owned_ is cleared so
  // a later release starts no second waiter.
  if (owned_ && !exit_code_) reap_in_background(static_cast<pid_t>(pid_));
  owned_ = false;
}

core::Status ChildProcess::kill() {
  // After reaping, the pid may belong to another process, so no signal is sent.
  if (!owned_ || exit_code_) return {};
  // ESRCH, the process already gone, counts as success.
  if (::kill(static_cast<pid_t>(pid_), SIGKILL) != 0 && errno != ESRCH) return make_error(errno_text(errno));
  return {};
}

std::optional<int> ChildProcess::try_wait() {
  if (!owned_) return std::nullopt;
  if (exit_code_) return exit_code_;
  int status = 0;
  pid_t r = 0;
  do {
    // WNOHANG returns 0 while the child runs, which leaves exit_code_ empty and returns none.
    r = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == static_cast<pid_t>(pid_))
    exit_code_ = exit_code_of(status);
  else if (r < 0)
    exit_code_ = -1;  // not our child any more (reaped elsewhere)
  return exit_code_;
}

core::Result<int> ChildProcess::wait() {
  if (!owned_) return make_error("no process");
  // A child is reaped only once, so the cached code is returned again.
  if (exit_code_) return *exit_code_;
  int status = 0;
  pid_t r = 0;
  do {
    r = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    const int e = errno;
    // Later calls then see -1 as the exit code instead of waiting again.
    exit_code_ = -1;
    return make_error(errno_text(e));
  }
  exit_code_ = exit_code_of(status);
  return *exit_code_;
}

}  // namespace ostrel::gui::os
