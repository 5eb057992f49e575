/*
 * Opens a target with its registered Windows handler and shows a desktop notification as a balloon
 * on a tray icon. The tray icon belongs to a hidden message-only window. UTF-8 text is converted
 * to wide strings, and copy_text cuts it to fit the notification's fixed-size fields. The
 * notification call blocks its thread while the balloon shows, then removes the icon and the
 * window.
 */
#include <windows.h>

#include <string>

#include "platform/desktop_shell.h"
#include "platform/win_error.h"

namespace ostrel::gui::platform {
namespace {

using core::platform::utf8_to_wide;
using core::platform::win_error_text;

template <size_t N>
void copy_text(wchar_t (&field)[N], const std::string& text) {
  const std::wstring wide = utf8_to_wide(text);
  // Keeps at most N - 1 characters so the terminator always fits: with N = 64 and 100 wide
  // characters, 63 are copied and the 64th slot gets the null.
  const size_t n = wide.size() < N - 1 ? wide.size() : N - 1;
  wide.copy(field, n);
  field[n] = L'\0';
}

}  // namespace

core::Status open_with_default_handler(const std::string& target) {
  if (target.empty()) return core::make_error("пустой адрес");
  // A target that starts with "-" is refused before the shell ever receives it.
  if (target.front() == '-') return core::make_error("адрес не может начинаться с \"-\"");
  const std::wstring wide = utf8_to_wide(target);
  const INT_PTR rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports failure as a value of 32 or less, so only larger values count as
  // success.
  if (rc <= 32) return core::make_error(win_error_text(GetLastError()));
  return {};
}

core::Status show_desktop_notification(const std::string& summary, const std::string& body,
                                       const std::string& app_name) {
  // A message-only window owns a tray icon for as long as the balloon is shown.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
  if (window == nullptr) return core::make_error(win_error_text(GetLastError()));
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  // The window handle and this id together name the icon again for NIM_DELETE below.
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  copy_text(data.szTip, app_name);
  copy_text(data.szInfoTitle, summary);
  copy_text(data.szInfo, body);
  data.dwInfoFlags = NIIF_INFO;
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    const DWORD code = GetLastError();
    DestroyWindow(window);
    // The error code is read before DestroyWindow, which could replace it; a zero code gets the
    // fixed message.
    return core::make_error(code != 0 ? win_error_text(code) : std::string("уведомление не показано"));
  }
  // Blocks the calling thread for ten seconds while the balloon stays up.
  Sleep(10000);
  Shell_NotifyIconW(NIM_DELETE, &data);
  DestroyWindow(window);
  return {};
}

}  // namespace ostrel::gui::platform
