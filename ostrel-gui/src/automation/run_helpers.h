// The shared file-line, send-window and clock helpers under the names the browser runs use.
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

using core::append_line;
using core::hour_in_send_window;
using core::in_send_window;
using core::now_hms;

}  // namespace ostrel::gui::automation
