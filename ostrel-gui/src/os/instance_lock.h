// One program per data folder: a lock file in the data folder, held while the program runs
// (the system lets it go when the process ends, however it ends), with the holder's process
// id in it so that a second start can find the first one's window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ostrel::gui::os {

// data folder/velisto.lock
std::filesystem::path instance_lock_path(const std::filesystem::path& data_dir);

class InstanceLock {
 public:
  // The lock of the data folder; none when another process holds it. A folder where the lock
  // file can be neither made nor opened gives a lock that holds nothing: nothing the program
  // keeps can be written there either, and it says so itself.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& data_dir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool holds() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  explicit InstanceLock(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = kNone;  // file descriptor on POSIX, HANDLE on Windows
};

// The process id the holder wrote into the lock file; none when it cannot be read.
std::optional<uint64_t> instance_lock_holder(const std::filesystem::path& data_dir);

// Brings the top-level window of that process forward where the platform allows; whether it did.
bool raise_window_of(uint64_t process_id);

// Tells the user at once, without the program's own window: a message box on Windows, a desktop
// notification elsewhere.
void tell_user(std::string_view title, std::string_view text);

}  // namespace ostrel::gui::os
