/*
 * Starts the helper in listen mode and reads the loopback port it prints. It checks that the
 * port's only listener is that child, that the name is matched without regard to letter case, and
 * that ending the child empties the list. A socket held by this process and a free port both give
 * no owners.
 */
#include "os/port_listeners.h"

#include <gtest/gtest.h>

#include "os/child_process.h"
#include "os/win/win_helper.h"
#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::os {
namespace {

TEST(WindowsPortListeners, TheOwnerOfAPortIsFoundNamedAndEnded) {
  test::TempDir dir;
  const auto log_path = dir / "port.txt";
  auto log = OutputFile::open_append(log_path);
  ASSERT_TRUE(log.ok());
  auto err = log->duplicate();
  auto child = ChildProcess::spawn(test::win_helper_exe(), {"listen"}, *log, *err);
  ASSERT_TRUE(child.ok()) << child.error().full();
  // The helper prints the port only after listen succeeds, so waiting for the first line feed
  // means the port is already bound when it is parsed.
  ASSERT_TRUE(test::wait_until([&] { return test::read_all(log_path).find('\n') != std::string::npos; }));
  const auto port = static_cast<uint16_t>(std::stoi(test::lines_of(log_path)[0]));

  EXPECT_EQ(processes_listening_on(port), (std::vector<uint64_t>{child->id()}));
  const auto name = process_executable_name(child->id());
  ASSERT_TRUE(name.has_value());
  EXPECT_TRUE(same_executable_name(*name, "OSTREL_WIN_HELPER.EXE")) << *name;
  EXPECT_FALSE(same_executable_name(*name, "chromedriver.exe"));
  ASSERT_TRUE(terminate_process(child->id()).ok());
  ASSERT_TRUE(child->wait().ok());
  EXPECT_TRUE(test::wait_until([&] { return processes_listening_on(port).empty(); }));
}

TEST(WindowsPortListeners, ThisProcessAndFreePortsGiveNothing) {
  test::TcpListener own;
  EXPECT_TRUE(processes_listening_on(own.port()).empty());
  EXPECT_TRUE(processes_listening_on(test::free_port()).empty());
  EXPECT_FALSE(terminate_process(0).ok());
}

}  // namespace
}  // namespace ostrel::gui::os
