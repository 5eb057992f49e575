// Whether this Windows program runs under wine: wine's ntdll exports wine_get_version.
#pragma once

#include <windows.h>

namespace ostrel::test {

inline bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace ostrel::test
