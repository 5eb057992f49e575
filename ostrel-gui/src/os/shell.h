// The desktop shell: opening a file or web address with the user's default handler and
// showing a desktop notification. Screens and services use the interface; tests replace it.
#pragma once

#include <string_view>

#include "core/result.h"

namespace ostrel::gui::os {

// Hands the target (a path or an http/https address, UTF-8) to the default handler as one
// argument, never through a command interpreter. Returns once the handler was started; the
// error is the system's text. Empty targets and targets starting with "-" are refused.
core::Status open_with_default_handler(std::string_view target);

// Shows a desktop notification; any failure (no notification service) is ignored.
void show_desktop_notification(std::string_view title, std::string_view body);

class Shell {
 public:
  virtual ~Shell() = default;
  virtual core::Status open(std::string_view target) = 0;
  virtual void notify(std::string_view title, std::string_view body) = 0;
};

// The real desktop: the two functions above.
class SystemShell final : public Shell {
 public:
  core::Status open(std::string_view target) override { return open_with_default_handler(target); }
  void notify(std::string_view title, std::string_view body) override { show_desktop_notification(title, body); }
};

}  // namespace ostrel::gui::os
