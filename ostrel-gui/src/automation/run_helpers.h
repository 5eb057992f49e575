// Plain helpers of the browser runs: file lines, recipient kinds, the send window, clock text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pacer.h"
#include "result.h"

namespace ostrel::gui {

// Appends `line` and "\n" to the file, creating the file (not its folder). Errors hold the
// system's own text.
core::Status append_line(const std::filesystem::path& file, std::string_view line);

// A Telegram user name: after trimming it begins with "@" or holds an ASCII Latin letter.
bool is_username(std::string_view recipient);

// Whether the local hour lies in the daily window [from, to); equal bounds mean always,
// from above to runs over midnight.
bool in_send_window(core::Pacer& pacing, std::uint32_t from, std::uint32_t to);
bool hour_in_send_window(int hour, std::uint32_t from, std::uint32_t to);

// The local time as "%H:%M:%S".
std::string now_hms(core::Pacer& pacing);

}  // namespace ostrel::gui
