/*
 * Keeps one program per data folder. It tries to take the folder's lock. When another process
 * holds it, the function logs and shows a message, tries to bring the holder's window forward, and
 * returns nothing so the caller does not run.
 */
#include "startup/single_instance.h"

#include <fmt/format.h>

#include "core/fs_path.h"
#include "core/version.h"

namespace ostrel::gui::startup {

std::string already_running_text(const std::filesystem::path& data_dir) {
  return fmt::format(
      "{} уже запущен с папкой данных {}. Второе окно не открывается: две копии сбили бы дневной лимит и могли "
      "бы написать одним и тем же людям дважды.",
      core::kAppName, core::path_display(data_dir));
}

std::optional<os::InstanceLock> take_data_folder(const std::filesystem::path& data_dir,
                                                 const std::function<void(std::string_view)>& log) {
  std::optional<os::InstanceLock> lock = os::InstanceLock::acquire(data_dir);
  if (lock) return lock;
  const std::string text = already_running_text(data_dir);
  log(text);
  // Raising the holder's window is best effort; its result is ignored and the user is told either
  // way.
  if (const auto holder = os::instance_lock_holder(data_dir)) (void)os::raise_window_of(*holder);
  os::tell_user(core::kAppName, text);
  return std::nullopt;
}

}  // namespace ostrel::gui::startup
