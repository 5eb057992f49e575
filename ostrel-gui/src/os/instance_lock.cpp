/*
 * Names the lock file in the data folder and reads back the process id its holder wrote there.
 */
#include "os/instance_lock.h"

#include <charconv>

#include "core/file_io.h"

namespace ostrel::gui::os {

std::filesystem::path instance_lock_path(const std::filesystem::path& data_dir) { return data_dir / "velisto.lock"; }

std::optional<uint64_t> instance_lock_holder(const std::filesystem::path& data_dir) {
  auto bytes = core::read_file_bytes(instance_lock_path(data_dir));
  // A missing, unreadable, empty or over-32-byte file gives none before any parsing.
  if (!bytes || bytes->empty() || bytes->size() > 32) return std::nullopt;
  uint64_t pid = 0;
  const char* end = bytes->data() + bytes->size();
  const auto [ptr, ec] = std::from_chars(bytes->data(), end, pid);
  // "4242" and "4242\n" give 4242; "0", a leading non-digit or "4242 " with a trailing space give
  // none.
  if (ec != std::errc() || pid == 0 || (ptr != end && *ptr != '\n')) return std::nullopt;
  return pid;
}

}  // namespace ostrel::gui::os
