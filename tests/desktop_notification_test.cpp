// A desktop notification reaches a notification service on a private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/desktop_shell.h"
#include "support/notification_server.h"

namespace ostrel::gui {
namespace {

TEST(DesktopNotification, ReachesTheNotificationService) {
  test::NotificationServer server;
  ASSERT_TRUE(server.ok()) << "no private session bus";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", server.address().c_str(), 1);
  const core::Status st =
      platform::show_desktop_notification("Velisto — рассылка завершена", "Доставлено: 5 · ошибок: 1", "Velisto");
  ASSERT_TRUE(st.ok()) << st.error().display();
  EXPECT_EQ(server.received(), (std::vector<test::ReceivedNotification>{
                                   {"Velisto", "Velisto — рассылка завершена", "Доставлено: 5 · ошибок: 1"}}));
}

}  // namespace
}  // namespace ostrel::gui
