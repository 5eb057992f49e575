// Tests that run a Linux program inside the test (Debian's Python readers, Chromium,
// xdotool) skip in the Windows build, saying why; elsewhere the macro does nothing.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define OSTREL_NEEDS_LINUX_PROGRAM(what) \
  GTEST_SKIP() << "runs " << (what) << " inside the test: a Linux program the Windows build cannot start"
#else
#define OSTREL_NEEDS_LINUX_PROGRAM(what) static_cast<void>(0)
#endif
