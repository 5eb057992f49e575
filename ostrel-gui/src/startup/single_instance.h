// One program per data folder: the lock a start takes, and what a second start does instead
// of running (two copies would count the day's sends and the Avito ledger over each other).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "os/instance_lock.h"

namespace ostrel::gui::startup {

// What a second start says, with the data folder.
std::string already_running_text(const std::filesystem::path& data_dir);

// The data folder's lock for this process. When another program holds it: that program's
// window brought forward where the platform allows, the user told, the line logged, and none.
std::optional<os::InstanceLock> take_data_folder(const std::filesystem::path& data_dir,
                                                 const std::function<void(std::string_view)>& log);

}  // namespace ostrel::gui::startup
