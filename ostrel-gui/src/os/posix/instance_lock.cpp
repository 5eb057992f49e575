// The instance lock on POSIX: flock on data folder/velisto.lock, on a descriptor that children
// do not inherit (a driver that outlives the program must not keep the folder locked).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/instance_lock.h"
#include "os/shell.h"

namespace ostrel::gui::os {

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = instance_lock_path(data_dir);
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A lock file that is there can still be locked through a read-only descriptor.
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return InstanceLock(kNone);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    return InstanceLock(kNone);  // a file system without locks
  }
  if (writable) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

// Window managers decide over focus themselves; a program cannot raise another's window here.
bool raise_window_of(uint64_t) { return false; }

void tell_user(std::string_view title, std::string_view text) { show_desktop_notification(title, text); }

}  // namespace ostrel::gui::os
