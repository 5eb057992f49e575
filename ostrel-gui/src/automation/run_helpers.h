// Plain helpers of the browser runs: recipient kinds. The file-line, send-window and clock
// helpers the runs share are core's (core/file_io.h, core/send_window.h, core/pacer.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/file_io.h"
#include "core/pacer.h"
#include "core/result.h"
#include "core/send_window.h"

namespace ostrel::gui::automation {

// A Telegram user name: after trimming it begins with "@" or holds an ASCII Latin letter.
bool is_username(std::string_view recipient);

}  // namespace ostrel::gui::automation
