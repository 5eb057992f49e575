/*
 * Desktop handlers for POSIX systems. open_with_default_handler runs xdg-open on the target with
 * its standard streams on /dev/null and reaps it from a detached thread. show_desktop_notification
 * sends a notification through libnotify, which is initialised once per process under a mutex.
 */
#include <fcntl.h>
#include <libnotify/notify.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop_shell.h"

extern char** environ;

namespace ostrel::gui::platform {

core::Status open_with_default_handler(const std::string& target) {
  if (target.empty()) return core::make_error("пустой адрес");
  // A leading "-" could be taken by xdg-open as an option.
  if (target.front() == '-') return core::make_error("адрес не может начинаться с \"-\"");

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return core::make_error(std::strerror(errno));
  // The handler's input, output and error go to /dev/null, so it neither reads from nor writes
  // into this process's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH for xdg-open and passes this process's environment; it returns an
  // error number rather than setting errno.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return core::make_error(std::string("xdg-open: ") + std::strerror(rc));
  // Reaped in the background, so no zombie stays.
  std::thread([pid] {
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

core::Status show_desktop_notification(const std::string& summary, const std::string& body,
                                       const std::string& app_name) {
  static std::mutex init_mutex;
  {
    std::lock_guard lock(init_mutex);
    // Only the app_name of the first successful call reaches notify_init; later calls set the name
    // on each notification instead.
    if (!notify_is_initted() && !notify_init(app_name.c_str()))
      return core::make_error("уведомления недоступны");
  }
  NotifyNotification* note = notify_notification_new(summary.c_str(), body.c_str(), nullptr);
  if (note == nullptr) return core::make_error("уведомление не создано");
  notify_notification_set_app_name(note, app_name.c_str());
  GError* error = nullptr;
  // notify_notification_show blocks while the desktop takes the notification; the object is
  // released whether or not it was shown.
  const gboolean shown = notify_notification_show(note, &error);
  g_object_unref(note);
  if (!shown) {
    // The library's message is used when there is one, and the error is freed after it is copied.
    std::string text = error != nullptr && error->message != nullptr ? error->message : "уведомление не показано";
    if (error != nullptr) g_error_free(error);
    return core::make_error(std::move(text));
  }
  return {};
}

}  // namespace ostrel::gui::platform
