// The desktop's handlers: xdg-open gets the target as one argument, and a notification
// without a notification service fails instead of hanging.
#include "platform/desktop_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "app/shell.h"
#include "support/app_fakes.h"
#include "support/temp_dir.h"

namespace ostrel::gui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// PATH starts with a folder holding a stand-in xdg-open that writes its arguments down.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    const fs::path script = test::write_file(
        dir_ / "bin" / "xdg-open",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/../args.tmp\"\n"
        "mv \"$(dirname \"$0\")/../args.tmp\" \"$(dirname \"$0\")/../args\"\n");
    fs::permissions(script, fs::perms(0755));
    ::setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  std::string arguments() const {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(dir_ / "args")) return test::read_all(dir_ / "args");
      std::this_thread::sleep_for(10ms);
    }
    return "(xdg-open did not run)";
  }

  test::TempDir dir_;
  std::string saved_path_;
};

TEST_F(FakeXdgOpen, TheTargetIsOneArgumentWhateverItHolds) {
  const std::string target = "/data/Reports/Рассылка 14_06; rm -rf ~ $(id) `x`.xlsx";
  ASSERT_TRUE(platform::open_with_default_handler(target).ok());
  EXPECT_EQ(arguments(), target + "\n");
}

TEST_F(FakeXdgOpen, TargetsThatWouldReadAsOptionsAreRefused) {
  EXPECT_FALSE(platform::open_with_default_handler("--help").ok());
  EXPECT_FALSE(platform::open_with_default_handler("").ok());
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST(DesktopShell, WithoutXdgOpenOpeningFails) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  test::TempDir empty;
  ::setenv("PATH", empty.path().c_str(), 1);
  const core::Status st = platform::open_with_default_handler("https://example.com");
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().display().starts_with("xdg-open: ")) << st.error().display();
}

TEST(DesktopShell, ANotificationWithoutASessionBusFails) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  auto shown = std::async(std::launch::async, [] {
    return platform::show_desktop_notification("Velisto — рассылка завершена", "Доставлено: 1", "Velisto").ok();
  });
  ASSERT_EQ(shown.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(shown.get());
}

TEST(DesktopShell, TheProgramsShellNotifiesFromAThreadOfItsOwn) {
  auto threads = std::make_shared<test::RecordedThreads>();
  SystemShell shell(threads);
  shell.notify("s", "b", "Velisto");
  EXPECT_EQ(threads->jobs.size(), 1u);
}

TEST(ThreadSpawner, RunsTheJobDetached) {
  std::promise<std::thread::id> ran;
  auto id = ran.get_future();
  SystemThreadSpawner().spawn([&ran] { ran.set_value(std::this_thread::get_id()); });
  ASSERT_EQ(id.wait_for(10s), std::future_status::ready);
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace ostrel::gui
