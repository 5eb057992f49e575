// The Windows shell: ShellExecuteW for the default handler, a notification-area balloon
// (Shell_NotifyIconW) for notifications.
#include <windows.h>
#include <shellapi.h>

#include <mutex>
#include <string>

#include "core/platform/win_error.h"
#include "os/shell.h"

namespace ostrel::gui::os {
namespace {

using core::platform::utf8_to_wide;
using core::platform::win_error_text;

// capacity must be at least 1. A longer text is cut, so a 128-character field holds at most 127
// characters and a NUL.
void copy_truncated(wchar_t* dest, size_t capacity, const std::wstring& text) {
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  text.copy(dest, n);
  dest[n] = L'\0';
}

// The Windows error of a failed ShellExecuteW: its SE_ERR_* values from 26 up are its own, the
// lower ones are Windows codes, where the system's last error may say more.
DWORD shell_execute_error(INT_PTR result, DWORD last_error) {
  switch (result) {
    case SE_ERR_SHARE:
      return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
      return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
      return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
      return ERROR_DLL_NOT_FOUND;
    default:
      if (last_error != 0) return last_error;
      // ShellExecuteW returns 0 when memory or resources run out; any other value stands as a
      // Windows code.
      return result == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<DWORD>(result);
  }
}

// A message-only window that owns the notification-area icon.
HWND notification_window() {
  // Created once. If class registration or window creation fails, the null window is kept and
  // notifications do nothing from then on.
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
  // Cleared so that a stale last error is not taken as the cause of this call's failure.
  SetLastError(0);
  // The target is passed as the file to open, not through a command interpreter, and the shell
  // picks the handler from its type or scheme.
  const HINSTANCE rc = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values up to 32 are errors.
  const INT_PTR result = reinterpret_cast<INT_PTR>(rc);
  if (result <= 32) return core::make_error(win_error_text(shell_execute_error(result, GetLastError())));
  return core::ok_status();
}

void show_desktop_notification(std::string_view title, std::string_view body) {
  // The mutex serialises calls and guards added, which records whether the icon is in the
  // notification area.
  static std::mutex mutex;
  static bool added = false;
  std::lock_guard lock(mutex);
  HWND window = notification_window();
  if (window == nullptr) return;

  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  // The window and id 1 together identify the single icon this process adds.
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  data.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  copy_truncated(data.szTip, ARRAYSIZE(data.szTip), L"Velisto");
  copy_truncated(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), utf8_to_wide(std::string(title)));
  copy_truncated(data.szInfo, ARRAYSIZE(data.szInfo), utf8_to_wide(std::string(body)));
  data.dwInfoFlags = NIIF_INFO;
  if (!added) {
    // The first call adds the icon along with the balloon and later calls modify it; if a modify
    // fails, the icon is added again, and any remaining failure is ignored.
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  } else if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  }
}

}  // namespace ostrel::gui::os
