// The desktop's own handlers: open a file, folder or web address with the default program,
// and show a desktop notification.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace ostrel::gui::platform {

// Hands the target (UTF-8: a path or a web address) to the system's default handler and
// returns once it is handed over (xdg-open, ShellExecuteW). The target goes to the handler
// as one argument, never through a shell; a target beginning with "-" is refused.
core::Status open_with_default_handler(const std::string& target);

// Shows a notification with a summary line and a body under the application's name.
// Blocks while the desktop takes it (on Windows: while the balloon is shown); run it on a
// thread of its own. Without a notification service it fails.
core::Status show_desktop_notification(const std::string& summary, const std::string& body,
                                       const std::string& app_name);

}  // namespace ostrel::gui::platform
