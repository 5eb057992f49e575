/*
 * Tests opening targets with the desktop's default handler and sending desktop notifications. For
 * each case, the FakeXdgOpen fixture puts a recording xdg-open script first on PATH and restores
 * PATH afterwards. received waits for the record, splits it at NUL bytes and deletes it, so each
 * call to the opener is checked by one received call. The cases check that any target reaches the
 * handler as one unchanged argument, that refused targets start nothing, that a missing handler is
 * an error, and that notifications without a session bus are dropped.
 */
#include "os/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"

namespace ostrel::gui::os {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// Puts a fake xdg-open first on PATH that records its arguments, NUL-separated.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    // The script writes to a .part file and then renames it, so the record appears complete at
    // once and received never reads half of it.
    const auto script = bin.write("bin/xdg-open",
                                  "#!/bin/sh\n"
                                  "printf '%s\\0' \"$@\" > \"$OSTREL_FAKE_OPEN_RECORD.part\"\n"
                                  "mv \"$OSTREL_FAKE_OPEN_RECORD.part\" \"$OSTREL_FAKE_OPEN_RECORD\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Putting the fake's folder first means it is found before any real xdg-open.
    setenv("PATH", ((bin / "bin").string() + ":" + old_path_).c_str(), 1);
    setenv("OSTREL_FAKE_OPEN_RECORD", record().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("OSTREL_FAKE_OPEN_RECORD");
  }

  std::string record() const { return (bin / "record").string(); }

  // The arguments the fake received, once it has finished.
  std::vector<std::string> received() {
    // The opener may return before its child has finished, so the record is waited for.
    test::wait_until([&] { return std::filesystem::exists(record()); });
    const std::string bytes = test::read_all(record());
    // Removing the record makes the next received wait for the next call instead of reading this
    // one again.
    std::filesystem::remove(record());
    std::vector<std::string> args;
    size_t start = 0;
    // printf '%s\0' ends each argument with a NUL, so the bytes "a\0b\0" give {"a", "b"}.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\0') {
        args.push_back(bytes.substr(start, i - start));
        start = i + 1;
      }
    }
    return args;
  }

  TempDir bin;
  std::string old_path_;
};

TEST_F(FakeXdgOpen, TargetArrivesAsOneUntouchedArgument) {
  const std::string marker = (bin / "injected").string();
  // Spaces, quotes, Cyrillic, a newline and shell metacharacters; the targets that run touch would
  // create marker if any were passed through a shell.
  const std::vector<std::string> targets = {
      "https://site.example/help",
      "https://site.example/a b?q=\"x\"&y='z'",
      "/data/Templates/пример шаблон.xlsx",
      "/tmp/a; touch " + marker + "; echo",
      "/tmp/$(touch " + marker + ")`touch " + marker + "`.xlsx",
      "https://x.example/|cat&&touch " + marker,
      "C:\\Program Files\\Отчёт \"финал\".xlsx",
      "line\nbreak",
  };
  for (const auto& t : targets) {
    auto st = open_with_default_handler(t);
    ASSERT_TRUE(st.ok()) << st.error().full();
    EXPECT_EQ(received(), std::vector<std::string>{t}) << t;
  }
  // No marker file means no target was run by a shell.
  EXPECT_FALSE(std::filesystem::exists(marker));

  SystemShell shell;
  ASSERT_TRUE(shell.open("https://site.example/recommendations").ok());
  EXPECT_EQ(received(), std::vector<std::string>{"https://site.example/recommendations"});
}

TEST_F(FakeXdgOpen, RefusedTargetsStartNothing) {
  // The refused targets are an empty string, targets starting with a dash, and a target holding a
  // NUL; std::string("a\0b", 3) keeps the embedded NUL, which a plain literal would cut off.
  for (const std::string& t : {std::string(), std::string("--help"), std::string("-x"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(open_with_default_handler(t).ok()) << t;
  }
  // The pause gives a wrongly started fake time to write its record before the check.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(FakeXdgOpen, MissingHandlerIsAnError) {
  // A folder that does not exist as the whole PATH leaves no xdg-open to find.
  setenv("PATH", (bin / "empty").string().c_str(), 1);
  auto st = open_with_default_handler("https://site.example/");
  ASSERT_FALSE(st.ok());
  // The error message must start with the handler's name, "xdg-open: ".
  EXPECT_EQ(st.error().display().rfind("xdg-open: ", 0), 0u) << st.error().display();
}

TEST(DesktopNotification, WithoutASessionBusItIsIgnored) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  // The address names a socket path that does not exist; the case passes as long as both calls
  // return.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ostrel-test-bus", 1);
  show_desktop_notification("Рассылка завершена", "Отправлено: 3, ошибок: 0");
  SystemShell shell;
  shell.notify("Второе", "уведомление");
  if (old) {
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  SUCCEED();
}

}  // namespace
}  // namespace ostrel::gui::os
