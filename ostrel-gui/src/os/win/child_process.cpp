/*
 * Starts a child program on Windows with its standard input on NUL and its output and error going
 * to two OutputFile handles, then lets the caller poll, wait for or end it. OutputFile and
 * ChildProcess keep their Windows handles as intptr_t, and as_handle and from_handle convert them.
 * spawn makes inheritable duplicates of the caller's file handles and names them, with the NUL
 * handle, in an attribute list, so these three are the only handles the child inherits; the
 * parent's copies close when spawn returns. Once an exit code is seen it is cached. After release
 * gives up the process handle, try_wait and wait report no process.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/platform/win_error.h"
#include "os/child_process.h"

namespace ostrel::gui::os {
namespace {

using core::make_error;
using core::platform::utf8_to_wide;
using core::platform::win_error_text;

HANDLE as_handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
intptr_t from_handle(HANDLE h) { return reinterpret_cast<intptr_t>(h); }

core::Error last_error() { return make_error(win_error_text(GetLastError())); }

// Quotes one argument so that CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring quote_argument(const std::wstring& arg) {
  // Arguments with no blank, tab, newline, vertical tab or quote pass unchanged; an empty one
  // still gets quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (auto it = arg.begin();; ++it) {
    size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    // A run of n backslashes before a quote becomes 2n+1: the doubled ones read back as n
    // backslashes and the last one escapes the quote.
    if (*it == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out.push_back(*it);
  }
  out.push_back(L'"');
  return out;
}

// Closes the handle it holds when destroyed; both null and INVALID_HANDLE_VALUE count as holding
// nothing.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ~ScopedHandle() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return h_; }
  // Lets an API write a handle into the slot; a handle already held there is overwritten, not
  // closed.
  HANDLE* out() { return &h_; }

 private:
  HANDLE h_ = nullptr;
};

// Only the copy is made inheritable and the source keeps its own setting, so inheritance is
// granted just to the copies spawn hands on.
bool inheritable_copy(HANDLE source, ScopedHandle& target) {
  const HANDLE self = GetCurrentProcess();
  return DuplicateHandle(self, source, self, target.out(), 0, TRUE, DUPLICATE_SAME_ACCESS) != 0;
}

}  // namespace

core::Result<OutputFile> OutputFile::open_append(const std::filesystem::path& path) {
  // FILE_APPEND_DATA without plain write access makes every write land at the end of the file.
  // OPEN_ALWAYS creates a missing file, and the sharing flags let others read, write or delete it
  // meanwhile.
  const HANDLE h = CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return OutputFile(from_handle(h));
}

void OutputFile::close() {
  if (handle_ != kClosed) CloseHandle(as_handle(handle_));
  handle_ = kClosed;
}

core::Status OutputFile::write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a DWORD count, so the bytes go in pieces of at most 1 << 30 (1 GiB); 2.5 GiB
    // takes three calls, and a short write simply continues from done.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(as_handle(handle_), bytes.data() + done, chunk, &written, nullptr)) return last_error();
    done += written;
  }
  return {};
}

core::Result<OutputFile> OutputFile::duplicate() const {
  HANDLE copy = nullptr;
  const HANDLE self = GetCurrentProcess();
  // This duplicate is not inheritable; spawn makes its own inheritable copies when it needs them.
  if (!DuplicateHandle(self, as_handle(handle_), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return last_error();
  return OutputFile(from_handle(copy));
}

core::Result<ChildProcess> ChildProcess::spawn(const std::filesystem::path& program,
                                               const std::vector<std::string>& args, const OutputFile& out,
                                               const OutputFile& err) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  ScopedHandle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  // The NUL handle is created inheritable through the attributes above and gives the child an
  // input that reads as empty.
  if (null_input.get() == INVALID_HANDLE_VALUE) return last_error();
  ScopedHandle child_out;
  ScopedHandle child_err;
  if (!inheritable_copy(as_handle(out.native()), child_out) || !inheritable_copy(as_handle(err.native()), child_err)) {
    return last_error();
  }

  // Only these three handles reach the child.
  SIZE_T size = 0;
  // This sizing call fails by design; it only reports in size how many bytes a one-entry list
  // needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return last_error();
  HANDLE handles[3] = {null_input.get(), child_out.get(), child_err.get()};
  // With PROC_THREAD_ATTRIBUTE_HANDLE_LIST, only these handles are inherited even though
  // CreateProcessW below is told to inherit, and each of them must itself be inheritable.
  if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                 nullptr)) {
    core::Error e = last_error();
    DeleteProcThreadAttributeList(attributes);
    return e;
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_input.get();
  startup.StartupInfo.hStdOutput = child_out.get();
  startup.StartupInfo.hStdError = child_err.get();
  startup.lpAttributeList = attributes;

  const std::wstring application = program.wstring();
  // The program itself is the first token, quoted like the arguments, because the child's runtime
  // reads argv[0] from it.
  std::wstring command = quote_argument(application);
  for (const auto& a : args) {
    command += L' ';
    command += quote_argument(utf8_to_wide(a));
  }
  // CreateProcessW may write into the command line, so it gets a mutable, NUL-terminated copy.
  std::vector<wchar_t> command_buffer(command.begin(), command.end());
  command_buffer.push_back(L'\0');
  // A bare name is looked up the way the system searches for programs.
  const bool bare = !program.has_parent_path();

  PROCESS_INFORMATION info{};
  // With no application name, CreateProcessW takes the first token of the command line and
  // searches for it; with a path, that path is run as given.
  const BOOL started =
      CreateProcessW(bare ? nullptr : application.c_str(), command_buffer.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo, &info);
  // The error is saved before DeleteProcThreadAttributeList, which could change the last error.
  const DWORD spawn_error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!started) return make_error(win_error_text(spawn_error));
  // Only the process handle is kept; the thread handle is not needed.
  CloseHandle(info.hThread);
  return ChildProcess(from_handle(info.hProcess), static_cast<uint64_t>(info.dwProcessId));
}

void ChildProcess::release() {
  // After release owned_ is false, so kill does nothing, try_wait gives none and wait fails; a
  // second call closes nothing.
  if (owned_) CloseHandle(as_handle(handle_));
  owned_ = false;
}

core::Status ChildProcess::kill() {
  if (!owned_ || exit_code_) return {};
  // A process that has already ended is not terminated again; the zero timeout only tests its
  // state.
  if (WaitForSingleObject(as_handle(handle_), 0) == WAIT_OBJECT_0) return {};
  // The child is ended with exit code 1.
  if (!TerminateProcess(as_handle(handle_), 1)) return last_error();
  return {};
}

std::optional<int> ChildProcess::try_wait() {
  if (!owned_) return std::nullopt;
  // A cached code is returned without touching the handle.
  if (exit_code_) return exit_code_;
  if (WaitForSingleObject(as_handle(handle_), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  // The wait above reported the process as ended, so this is its final exit code.
  GetExitCodeProcess(as_handle(handle_), &code);
  exit_code_ = static_cast<int>(code);
  return exit_code_;
}

core::Result<int> ChildProcess::wait() {
  if (!owned_) return make_error("no process");
  if (exit_code_) return *exit_code_;
  // Blocks with no time limit until the child exits.
  if (WaitForSingleObject(as_handle(handle_), INFINITE) != WAIT_OBJECT_0) return last_error();
  DWORD code = 0;
  GetExitCodeProcess(as_handle(handle_), &code);
  exit_code_ = static_cast<int>(code);
  return *exit_code_;
}

}  // namespace ostrel::gui::os
