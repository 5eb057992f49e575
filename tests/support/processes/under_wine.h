// Whether this program runs under wine (wine's ntdll exports wine_get_version); false off Windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostrel::test {

inline bool running_under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace ostrel::test
