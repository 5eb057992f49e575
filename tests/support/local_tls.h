// Cases over TLS to the tests' local servers that cannot run in the Windows build or under
// wine, each skipping with its reason.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostrel::test {

// Wine's Schannel takes a server certificate that no root vouches for when no CA file is
// given; Windows checks the chain against its roots.
inline bool under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace ostrel::test

// Cases that need a certificate without a trusted root to be refused skip under wine.
#define OSTREL_NEEDS_CHAIN_CHECK_WITHOUT_A_CA_FILE()                                                  \
  if (!::ostrel::test::under_wine()) {                                                                \
  } else                                                                                              \
    GTEST_SKIP() << "wine's Schannel takes a certificate no root vouches for when no CA file is given"

// The driver fixtures serve Chrome for Testing's linux64 builds (chromedriver-linux64.zip,
// geckodriver's .tar.gz), and the stand-in WebDriver server is a Linux program: the cases that
// download or start a driver skip on Windows, which asks for the win64 builds.
#ifdef _WIN32
#define OSTREL_NEEDS_LINUX_DRIVER_BUILDS() \
  GTEST_SKIP() << "the fixtures serve linux64 driver builds and a Linux stand-in WebDriver; Windows asks for win64"
#else
#define OSTREL_NEEDS_LINUX_DRIVER_BUILDS() static_cast<void>(0)
#endif
