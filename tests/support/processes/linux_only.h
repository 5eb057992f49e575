// Tests that run a Linux program inside the test (Debian's Python readers and servers). The
// Windows build starts them through scripts/windows/linux_launcher.py
// (support/processes/win/child_process.cpp); without it (OSTREL_LINUX_LAUNCHER unset) such tests skip,
// saying why. Elsewhere the macro does nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostrel::test {

// HOST:PORT:TOKEN of the launcher, empty when none runs.
inline std::string linux_launcher_address() {
  const char* v = std::getenv("OSTREL_LINUX_LAUNCHER");
  return v ? v : "";
}

}  // namespace ostrel::test

#ifdef _WIN32
#define OSTREL_NEEDS_LINUX_PROGRAM(what)                   \
  if (!::ostrel::test::linux_launcher_address().empty()) { \
  } else                                                   \
    GTEST_SKIP() << "runs " << (what)                      \
                 << " inside the test: a Linux program, and no Linux launcher runs (OSTREL_LINUX_LAUNCHER)"
#else
#define OSTREL_NEEDS_LINUX_PROGRAM(what) static_cast<void>(0)
#endif
