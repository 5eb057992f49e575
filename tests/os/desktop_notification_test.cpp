// A desktop notification reaches a notification service on a private session bus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/shell.h"
#include "support/servers/notification_server.h"

namespace ostrel::gui::os {
namespace {

TEST(DesktopNotification, ReachesTheNotificationServiceUnderTheProgramsName) {
  test::NotificationServer server;
  ASSERT_TRUE(server.ok()) << "no private session bus";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", server.address().c_str(), 1);
  SystemShell().notify("Velisto — рассылка завершена", "Доставлено: 5 · ошибок: 1");
  EXPECT_EQ(server.received(), (std::vector<test::ReceivedNotification>{
                                   {"Velisto", "Velisto — рассылка завершена", "Доставлено: 5 · ошибок: 1"}}));
}

}  // namespace
}  // namespace ostrel::gui::os
