// The test helpers started through this class are Debian's programs (Python servers and
// readers): a Windows program cannot start them, so every use fails loudly.
#include <stdexcept>

#include "support/child_process.h"

namespace ostrel::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  throw std::runtime_error("cannot start " + (argv.empty() ? std::string("a program") : argv[0]) +
                           " from the Windows build");
}

ChildProcess::~ChildProcess() = default;

std::string ChildProcess::read_line(std::chrono::milliseconds) { throw std::runtime_error("no child process"); }

std::string run_and_capture(const std::vector<std::string>& argv) {
  throw std::runtime_error("cannot start " + (argv.empty() ? std::string("a program") : argv[0]) +
                           " from the Windows build");
}

}  // namespace ostrel::test
