// The Windows shell: ShellExecuteW for the default handler, a notification-area balloon
// (Shell_NotifyIconW) for notifications.
#include <windows.h>
#include <shellapi.h>

#include <mutex>
#include <string>

#include "os/shell.h"
#include "core/platform/win_error.h"

namespace ostrel::gui::os {
namespace {

using core::platform::utf8_to_wide;
using core::platform::win_error_text;

void copy_truncated(wchar_t* dest, size_t capacity, const std::wstring& text) {
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  text.copy(dest, n);
  dest[n] = L'\0';
}

// A message-only window that owns the notification-area icon.
HWND notification_window() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelistoNotificationWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return window;
}

}  // namespace

core::Status open_with_default_handler(std::string_view target) {
  if (target.empty()) return core::make_error("nothing to open");
  if (target.front() == '-') return core::make_error("a target starting with \"-\" is refused");
  const std::wstring wide = utf8_to_wide(std::string(target));
  const HINSTANCE rc = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values up to 32 are errors; GetLastError holds the system's code.
  if (reinterpret_cast<INT_PTR>(rc) <= 32) {
    const DWORD code = GetLastError();
    return core::make_error(win_error_text(code != 0 ? code : static_cast<DWORD>(reinterpret_cast<INT_PTR>(rc))));
  }
  return core::ok_status();
}

void show_desktop_notification(std::string_view title, std::string_view body) {
  static std::mutex mutex;
  static bool added = false;
  std::lock_guard lock(mutex);
  HWND window = notification_window();
  if (window == nullptr) return;

  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  data.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  copy_truncated(data.szTip, ARRAYSIZE(data.szTip), L"Velisto");
  copy_truncated(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), utf8_to_wide(std::string(title)));
  copy_truncated(data.szInfo, ARRAYSIZE(data.szInfo), utf8_to_wide(std::string(body)));
  data.dwInfoFlags = NIIF_INFO;
  if (!added) {
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  } else if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  }
}

}  // namespace ostrel::gui::os
