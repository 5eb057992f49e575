/*
 * Hands file and address opening to the platform handler, and notifications to a spawned thread.
 */
#include "app/shell.h"

#include "platform/desktop_shell.h"

namespace ostrel::gui {

core::Status SystemShell::open(const std::string& target) { return platform::open_with_default_handler(target); }

void SystemShell::notify(const std::string& summary, const std::string& body, const std::string& app_name) {
  // The strings are captured by copy for the thread; a refused thread is ignored, dropping the
  // notification.
  threads_->spawn([summary, body, app_name] { (void)platform::show_desktop_notification(summary, body, app_name); });
}

}  // namespace ostrel::gui
