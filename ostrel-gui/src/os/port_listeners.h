// The processes that listen on a local TCP port, their executables, and ending one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::gui::os {

// Processes (other than this one) that hold a listening TCP socket on the port at an address
// that a connection to 127.0.0.1 reaches: loopback or any address, IPv4 or IPv6.
// Only processes this user may inspect are seen.
std::vector<uint64_t> processes_listening_on(uint16_t port);

// The file name of the process's executable (UTF-8), none when it cannot be read.
std::optional<std::string> process_executable_name(uint64_t pid);

// True when two executable file names are the same (case-insensitive on Windows).
bool same_executable_name(std::string_view a, std::string_view b);

// Ends the process at once.
core::Status terminate_process(uint64_t pid);

}  // namespace ostrel::gui::os
