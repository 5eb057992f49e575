// The instance lock on Windows: LockFileEx on data folder/velisto.lock through a handle that
// children do not inherit. The locked byte lies past the file's text, so a second start can
// still read the holder's process id.
#include <windows.h>

#include <string>

#include "core/platform/win_error.h"
#include "os/instance_lock.h"

namespace ostrel::gui::os {
namespace {

constexpr DWORD kLockOffsetHigh = 1;  // 4 GiB in: never part of the text

// The lock covers one byte at offset 4 GiB, far beyond the process id text written at the start,
// so the lock does not block reading that text.
OVERLAPPED lock_position() {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = kLockOffsetHigh;
  return at;
}

struct WindowSearch {
  DWORD process_id = 0;
  HWND found = nullptr;
};

// Callback for EnumWindows: it takes the first visible top-level window of the process that has no
// owner, and returning FALSE stops the enumeration.
BOOL CALLBACK take_window(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search->process_id || !::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER) != nullptr)
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = instance_lock_path(data_dir);
  bool writable = true;
  // Read and write access is tried first so that the process id can be written. The sharing flags
  // let a second start open and read the file while this one holds it.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    writable = false;
    // Without write access, an existing file is still opened so that it can be locked; the process
    // id is then not written.
    h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // A file that cannot be opened at all yields a lock with no handle rather than none, so only a
  // lock held elsewhere gives none.
  if (h == INVALID_HANDLE_VALUE) return InstanceLock(kNone);
  OVERLAPPED at = lock_position();
  // LOCKFILE_FAIL_IMMEDIATELY makes a lock held by another process fail at once instead of
  // waiting.
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::nullopt;
    return InstanceLock(kNone);
  }
  if (writable) {
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
    DWORD written = 0;
    LARGE_INTEGER start{};
    // The file is cut to zero length and the id written from the start, so process 1234 leaves
    // exactly "1234" and a newline; write failures are ignored.
    if (::SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(h))
      (void)::WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  }
  // The handle stays open as long as the object lives; closing it releases the lock.
  return InstanceLock(reinterpret_cast<intptr_t>(h));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }

// The current handle, and with it any lock, is released before the other's is taken over.
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool raise_window_of(uint64_t process_id) {
  WindowSearch search;
  search.process_id = static_cast<DWORD>(process_id);
  ::EnumWindows(take_window, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  // A minimised window is restored first; SetForegroundWindow can still be refused, and then the
  // result is false.
  if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
  return ::SetForegroundWindow(search.found) != 0;
}

// Shows a message box with no owner window and returns only when the user closes it.
void tell_user(std::string_view title, std::string_view text) {
  const std::wstring t = core::platform::utf8_to_wide(std::string(title));
  const std::wstring b = core::platform::utf8_to_wide(std::string(text));
  ::MessageBoxW(nullptr, b.c_str(), t.c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace ostrel::gui::os
