// Desktop notifications through libnotify (the freedesktop notification service on D-Bus).
#include <libnotify/notify.h>

#include <mutex>
#include <string>

#include "core/version.h"
#include "os/shell.h"

namespace ostrel::gui::os {

void show_desktop_notification(std::string_view title, std::string_view body) {
  // The mutex makes concurrent callers take turns, so notify_init is not run by two threads at
  // once.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // When setup fails the notification is dropped and setup is tried again on the next call.
  if (!notify_is_initted() && !notify_init(core::kAppName)) return;
  // The copies give libnotify the NUL-terminated strings it needs.
  const std::string t(title);
  const std::string b(body);
  NotifyNotification* n = notify_notification_new(t.c_str(), b.c_str(), nullptr);
  if (n == nullptr) return;
  GError* error = nullptr;
  // The error is freed only when showing failed and set one; the notification is released either
  // way.
  if (!notify_notification_show(n, &error) && error != nullptr) g_error_free(error);
  g_object_unref(G_OBJECT(n));
}

}  // namespace ostrel::gui::os
