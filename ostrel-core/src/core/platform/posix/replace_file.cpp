#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/platform/replace_file.h"

namespace ostrel::core::platform {
namespace {

// Forces the file's data (or the folder's entries) to the disk. A file system that cannot
// sync (EINVAL) counts as done.
int sync_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return errno;
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) error = errno;
    break;
  }
  ::close(fd);
  return error;
}

}  // namespace

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int error = sync_path(from, 0); error != 0) return make_error(std::strerror(error));
  if (std::rename(from.c_str(), to.c_str()) != 0) return make_error(std::strerror(errno));
  // The new name reaches the disk with the folder; the rename is done, so a failure here
  // is not reported.
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  (void)sync_path(folder, O_DIRECTORY);
  return {};
}

}  // namespace ostrel::core::platform
