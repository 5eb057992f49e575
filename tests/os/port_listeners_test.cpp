/*
 * Tests finding the processes that listen on a TCP port. A python3 child binds a socket on IPv4
 * and IPv6, both loopback and the any address. For each, processes_listening_on must return
 * exactly the child's id and process_executable_name its python3 name. terminate_process must then
 * end the child so the port is free again. Ports held by this test process and unused ports give
 * no ids.
 */
#include "os/port_listeners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/child_process.h"
#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::os {
namespace {

using namespace std::chrono_literals;

// A python3 child listening at the address; its port is read from its output.
struct PythonListener {
  // The child holding the socket; ending it frees the port.
  ChildProcess process;
  // Chosen by the system and read back from the child's first output line.
  uint16_t port;
};

PythonListener listen_with_python(const test::TempDir& dir, const std::string& family, const std::string& address) {
  const auto out_path = dir / ("port-" + family + "-" + address);
  auto out = OutputFile::open_append(out_path);
  auto err = out->duplicate();
  // Binding port 0 lets the system choose a free port; flush=True makes the number reach the file
  // at once instead of staying in Python's buffer while the child sleeps.
  const std::string code = "import socket,time\ns=socket.socket(socket." + family + ")\ns.bind(('" + address +
                           "',0))\ns.listen()\nprint(s.getsockname()[1],flush=True)\ntime.sleep(60)\n";
  auto child = ChildProcess::spawn("/usr/bin/python3", {"-c", code}, *out, *err);
  EXPECT_TRUE(child.ok());
  std::string text;
  // Polls until a whole line is in the file, so stoi never parses a partly written number.
  test::wait_until([&] {
    text = test::read_all(out_path);
    return text.find('\n') != std::string::npos;
  });
  return {std::move(*child), static_cast<uint16_t>(std::stoi(text))};
}

TEST(PortListeners, FindsOtherProcessesOnLoopbackAndAnyAddress) {
  test::TempDir dir;
  struct Case {
    const char* family;
    const char* address;
  };
  for (const Case c :
       {Case{"AF_INET", "127.0.0.1"}, Case{"AF_INET", "0.0.0.0"}, Case{"AF_INET6", "::1"}, Case{"AF_INET6", "::"}}) {
    SCOPED_TRACE(std::string(c.family) + " " + c.address);
    auto listener = listen_with_python(dir, c.family, c.address);
    EXPECT_EQ(processes_listening_on(listener.port), (std::vector<uint64_t>{listener.process.id()}));
    const auto name = process_executable_name(listener.process.id());
    ASSERT_TRUE(name.has_value());
    // rfind at position 0 checks that the name starts with "python3", which allows a suffix such
    // as a version.
    EXPECT_EQ(name->rfind("python3", 0), 0u) << *name;
    EXPECT_FALSE(same_executable_name(*name, "chromedriver"));
    ASSERT_TRUE(terminate_process(listener.process.id()).ok());
    // 128 + 9 shows the child was ended by signal 9 rather than exiting by itself.
    EXPECT_EQ(*listener.process.wait(), 128 + 9);
    EXPECT_TRUE(processes_listening_on(listener.port).empty());
  }
}

TEST(PortListeners, ThisProcessAndFreePortsGiveNothing) {
  test::TcpListener own;
  // A socket held by this very process is not reported.
  EXPECT_TRUE(processes_listening_on(own.port()).empty());
  EXPECT_TRUE(processes_listening_on(test::free_port()).empty());
  // Process id 0 is refused.
  EXPECT_FALSE(terminate_process(0).ok());
  EXPECT_TRUE(same_executable_name("chromedriver", "chromedriver"));
  // Names are compared case-sensitively.
  EXPECT_FALSE(same_executable_name("chromedriver", "ChromeDriver"));
}

}  // namespace
}  // namespace ostrel::gui::os
