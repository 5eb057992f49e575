// A private D-Bus session bus (dbus-daemon) with a stand-in desktop notification service on
// it that writes down every notification it is sent.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/files/temp_dir.h"

namespace ostrel::test {

struct ReceivedNotification {
  std::string app_name, summary, body;
  bool operator==(const ReceivedNotification&) const = default;
};

class NotificationServer {
 public:
  NotificationServer();
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  bool ok() const { return ready_; }
  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  std::vector<ReceivedNotification> received() const;

  struct Impl;

 private:
  TempDir dir_;
  pid_t daemon_ = -1;
  std::string address_;
  bool ready_ = false;
  std::unique_ptr<Impl> impl_;
  std::thread loop_;
};

}  // namespace ostrel::test
