// Text of a Windows error code, as UTF-8 (Windows builds only).
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>

namespace ostrel::core::platform {

inline std::string wide_to_utf8(const std::wstring& w) {
  // An empty input returns at once, so the conversion calls only ever see a non-zero length.
  if (w.empty()) return {};
  // The first call, with no output buffer, returns the number of UTF-8 bytes needed; the second
  // writes into a string of exactly that size.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

inline std::wstring utf8_to_wide(const std::string& s) {
  if (s.empty()) return {};
  // The same two-pass pattern as wide_to_utf8: measure first, then fill a wide string of that
  // length.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

inline std::string win_error_text(DWORD code) {
  wchar_t* buf = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates buf itself, which is why its address
  // is passed and LocalFree releases it.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  // A return of 0 means no message text, so the code is shown as a number instead, e.g. "Windows
  // error 5".
  std::wstring w = n ? std::wstring(buf, n) : std::wstring(L"Windows error ") + std::to_wstring(code);
  if (buf) LocalFree(buf);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
  return wide_to_utf8(w);
}

}  // namespace ostrel::core::platform

#endif
