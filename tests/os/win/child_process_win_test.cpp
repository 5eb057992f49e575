/*
 * Windows checks on ChildProcess using a helper program. Arguments with spaces, quotes,
 * backslashes, Cyrillic, a tab and an empty string must reach the child unchanged. The child must
 * get no console window and empty input, and its output must be appended to the shared log file.
 * kill must end a running child and still succeed once the child has been reaped.
 */
#include "os/child_process.h"

#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "os/win/win_helper.h"
#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"

namespace ostrel::gui::os {
namespace {

TEST(WindowsChildProcess, ArgumentsArriveWholeAndNoConsoleWindowOpens) {
  test::TempDir dir;
  const auto out = dir / "вывод.txt";
  auto log = OutputFile::open_append(dir / "log.txt");
  ASSERT_TRUE(log.ok());
  auto err = log->duplicate();
  ASSERT_TRUE(err.ok());
  const std::vector<std::string> words = {
      "two words", "quote \" inside", "trailing\\", "back\\\\slashes\\\"", "Привет, мир", "tab\there", ""};
  std::vector<std::string> args = {"args", core::path_to_utf8(out)};
  args.insert(args.end(), words.begin(), words.end());
  auto child = ChildProcess::spawn(test::win_helper_exe(), args, *log, *err);
  ASSERT_TRUE(child.ok()) << child.error().full();
  auto code = child->wait();
  ASSERT_TRUE(code.ok());
  // The helper's exit code 3 comes back unchanged.
  EXPECT_EQ(*code, 3);
  std::vector<std::string> want = words;
  want.push_back("console-window=none");
  want.push_back("stdin=empty");
  // The helper reports one line per received argument, followed by what it observed about its
  // console window and input.
  EXPECT_EQ(test::lines_of(out), want);
}

TEST(WindowsChildProcess, OutputGoesToTheFileAndKillEndsTheChild) {
  test::TempDir dir;
  const auto log_path = dir / "Журнал" / "log.txt";
  std::filesystem::create_directories(log_path.parent_path());
  auto log = OutputFile::open_append(log_path);
  ASSERT_TRUE(log.ok());
  ASSERT_TRUE(log->write("before\n").ok());
  auto err = log->duplicate();
  auto child = ChildProcess::spawn(test::win_helper_exe(), {"listen"}, *log, *err);
  ASSERT_TRUE(child.ok()) << child.error().full();
  // Two lines mean "before" plus at least one line from the helper, so the child's output was
  // added after the existing text.
  ASSERT_TRUE(test::wait_until([&] { return test::lines_of(log_path).size() >= 2; }));
  EXPECT_EQ(test::lines_of(log_path)[0], "before");
  EXPECT_FALSE(child->try_wait().has_value());
  ASSERT_TRUE(child->kill().ok());
  auto code = child->wait();
  ASSERT_TRUE(code.ok());
  // A child ended by kill is reported with exit code 1.
  EXPECT_EQ(*code, 1);
  EXPECT_TRUE(child->kill().ok());  // nothing left to end
}

}  // namespace
}  // namespace ostrel::gui::os
