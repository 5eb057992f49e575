// What the application asks of the desktop: open a file or web address, show a notification.
#pragma once

#include <memory>
#include <string>

#include "app/thread_spawner.h"
#include "result.h"

namespace ostrel::gui {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Opens a path or web address (UTF-8) with the system's default handler.
  virtual core::Status open(const std::string& target) = 0;
  // Shows a desktop notification; a notification that cannot be shown is dropped.
  virtual void notify(const std::string& summary, const std::string& body, const std::string& app_name) = 0;
};

// The desktop's handlers; notifications are shown from a thread of their own, so a slow
// notification service never holds up a frame.
class SystemShell final : public DesktopShell {
 public:
  explicit SystemShell(std::shared_ptr<ThreadSpawner> threads) : threads_(std::move(threads)) {}
  core::Status open(const std::string& target) override;
  void notify(const std::string& summary, const std::string& body, const std::string& app_name) override;

 private:
  std::shared_ptr<ThreadSpawner> threads_;
};

}  // namespace ostrel::gui
