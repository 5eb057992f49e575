// Plain helpers of the browser runs: recipient kinds, and the shared file-line, send-window and
// clock helpers under the names the runs use.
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

using core::append_line;
using core::hour_in_send_window;
using core::in_send_window;
using core::now_hms;

}  // namespace ostrel::gui::automation
