/*
 * Starts a private dbus-daemon on a socket in a temporary folder, connects to it with GDBus and
 * claims the notification service name. Its methods are answered on a thread that runs a private
 * main loop. Notify calls are copied into a list under a mutex, since they arrive on the loop
 * thread while received() is called from the test thread. ok() is true only when the name was
 * claimed as primary owner, and the thread starts only then. The destructor stops the loop, closes
 * the connection, and then ends and reaps the daemon.
 */
#include "support/servers/notification_server.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace ostrel::test {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

}  // namespace

// Owns the GLib objects and the record of notifications. Its address is the user data of the
// registered object, and the destructor closes the connection before impl_ is freed.
struct NotificationServer::Impl {
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  mutable std::mutex mutex;
  std::vector<ReceivedNotification> received;
  guint32 next_id = 1;

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string name = method;
    if (name == "Notify") {
      const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      guint32 replaces = 0;
      // "&s" borrows strings owned by params; push_back copies them into std::string before the
      // call returns.
      g_variant_get_child(params, 0, "&s", &app);
      g_variant_get_child(params, 1, "u", &replaces);
      g_variant_get_child(params, 2, "&s", &icon);
      g_variant_get_child(params, 3, "&s", &summary);
      g_variant_get_child(params, 4, "&s", &body);
      guint32 id = 0;
      {
        std::lock_guard lock(self->mutex);
        self->received.push_back({app, summary, body});
        // Ids count up from 1, one per Notify: three calls get 1, 2 and 3.
        id = self->next_id++;
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (name == "GetCapabilities") {
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "test", "1", "1.2"));
    } else {
      // Other methods, such as CloseNotification, get an empty reply.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }
};

NotificationServer::NotificationServer() : impl_(std::make_unique<Impl>()) {
  const std::filesystem::path socket = dir_ / "bus";
  address_ = "unix:path=" + socket.string();
  const std::string address_arg = "--address=" + address_;
  std::vector<std::string> args = {"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                   "--nopidfile", address_arg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // The daemon's output goes to /dev/null so it does not mix into the test output.
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&daemon_, "dbus-daemon", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  // On a failed spawn the constructor returns with ready_ false and no GLib objects; the
  // destructor's null checks allow for this.
  if (rc != 0) {
    daemon_ = -1;
    return;
  }
  // Waits up to 500 × 10 ms = 5 s for the daemon to create its socket file.
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  impl_->context = g_main_context_new();
  impl_->loop = g_main_loop_new(impl_->context, FALSE);
  // Made the thread default so the connection and its registered object are tied to this context,
  // which the loop thread runs later.
  g_main_context_push_thread_default(impl_->context);
  GError* error = nullptr;
  impl_->connection = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (impl_->connection != nullptr) {
    impl_->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Static, so the table outlives the registration.
    static const GDBusInterfaceVTable vtable = {&Impl::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(impl_->connection, "/org/freedesktop/Notifications", impl_->node->interfaces[0],
                                      &vtable, impl_.get(), nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        impl_->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    if (reply != nullptr) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
      ready_ = result == 1;  // primary owner
    }
  } else if (error != nullptr) {
    g_error_free(error);
  }
  g_main_context_pop_thread_default(impl_->context);
  if (ready_) {
    // The thread pushes the same context as its own default and runs the loop until the destructor
    // quits it.
    loop_ = std::thread([impl = impl_.get()] {
      g_main_context_push_thread_default(impl->context);
      g_main_loop_run(impl->loop);
      g_main_context_pop_thread_default(impl->context);
    });
  }
}

NotificationServer::~NotificationServer() {
  if (loop_.joinable()) {
    g_main_loop_quit(impl_->loop);
    // Wakes the context so a loop that is blocked waiting for events sees the quit.
    g_main_context_wakeup(impl_->context);
    loop_.join();
  }
  if (impl_->connection != nullptr) {
    g_dbus_connection_close_sync(impl_->connection, nullptr, nullptr);
    g_object_unref(impl_->connection);
  }
  if (impl_->node != nullptr) g_dbus_node_info_unref(impl_->node);
  if (impl_->loop != nullptr) g_main_loop_unref(impl_->loop);
  if (impl_->context != nullptr) g_main_context_unref(impl_->context);
  // daemon_ is -1 when spawning failed, so only a started daemon is signalled and waited for.
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
  }
}

std::vector<ReceivedNotification> NotificationServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

}  // namespace ostrel::test
