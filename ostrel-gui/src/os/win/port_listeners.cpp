/*
 * Finds processes listening on a TCP port that the local machine can reach, and names or ends a
 * process by id. processes_listening_on reads the IPv4 and IPv6 listener tables through
 * GetExtendedTcpTable. It keeps rows whose port matches and whose local address covers loopback,
 * meaning a loopback or an any address. It collects the owners' ids without duplicates, leaving
 * out id 0 and this process. The function is looked up once at run time, and the rows are copied
 * one by one out of a byte buffer.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/port_listeners.h"

#include "core/ascii.h"
#include "core/platform/win_error.h"

namespace ostrel::gui::os {
namespace {

using core::platform::wide_to_utf8;
using core::platform::win_error_text;

// GetExtendedTcpTable of iphlpapi.dll, loaded at run time; the rows are laid out as its
// documentation gives them for the TCP_TABLE_OWNER_PID_LISTENER class.
constexpr ULONG kAfInet = 2;
constexpr ULONG kAfInet6 = 23;
constexpr int kTableOwnerPidListener = 3;

// Each field is a DWORD, with the port in network byte order in the low 16 bits and the address in
// network order.
struct TcpRowOwnerPid {
  DWORD state;
  DWORD local_addr;
  DWORD local_port;
  DWORD remote_addr;
  DWORD remote_port;
  DWORD owning_pid;
};

struct Tcp6RowOwnerPid {
  UCHAR local_addr[16];
  DWORD local_scope_id;
  DWORD local_port;
  UCHAR remote_addr[16];
  DWORD remote_scope_id;
  DWORD remote_port;
  DWORD state;
  DWORD owning_pid;
};

using GetExtendedTcpTableFn = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, int, ULONG);

GetExtendedTcpTableFn tcp_table_function() {
  // Loaded once per process through a static that is initialised thread-safely. Only the system
  // directory is searched for the library; a missing library or function leaves the pointer null,
  // and callers then read no rows.
  static const GetExtendedTcpTableFn fn = [] {
    HMODULE lib = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!lib) return GetExtendedTcpTableFn(nullptr);
    return reinterpret_cast<GetExtendedTcpTableFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetExtendedTcpTable")));
  }();
  return fn;
}

uint16_t port_from_network_order(DWORD value) {
  // Port 8080 is stored as the bytes 1F 90, which a little-endian read gives as 0x901F; swapping
  // the low two bytes gives 0x1F90, which is 8080.
  return static_cast<uint16_t>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

bool v4_reaches_loopback(DWORD addr) {
  const unsigned first_octet = addr & 0xFF;  // network order in memory
  return addr == 0 || first_octet == 127;
}

bool v6_reaches_loopback(const UCHAR* a) {
  bool zero_prefix = true;
  // Accepted addresses are :: and ::1, plus the IPv4-mapped ::ffff:127.x.x.x and ::ffff:0.0.0.0.
  for (int i = 0; i < 10; ++i) zero_prefix = zero_prefix && a[i] == 0;
  if (!zero_prefix) return false;
  bool rest_zero = a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0;
  if (rest_zero && (a[15] == 0 || a[15] == 1)) return true;  // :: and ::1
  return a[10] == 0xFF && a[11] == 0xFF && (a[12] == 127 || (a[12] == 0 && a[13] == 0 && a[14] == 0 && a[15] == 0));
}

// The rows of `family`'s table of listeners (Row: the row layout of that family); none when the
// table cannot be read.
template <class Row>
std::vector<Row> listener_rows(ULONG family) {
  std::vector<Row> rows;
  const auto fn = tcp_table_function();
  if (!fn) return rows;
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  bool read = false;
  // The first call, with no buffer, reports the size needed. Up to four tries allow for the table
  // growing between calls, and any error other than a too-small buffer stops at once.
  for (int attempt = 0; attempt < 4 && !read; ++attempt) {
    buffer.resize(size);
    const DWORD rc = fn(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family, kTableOwnerPidListener, 0);
    read = rc == NO_ERROR;
    if (!read && rc != ERROR_INSUFFICIENT_BUFFER) break;
  }
  if (!read || buffer.size() < sizeof(DWORD)) return rows;
  DWORD count = 0;
  // The table starts with a DWORD row count, followed directly by the rows.
  memcpy(&count, buffer.data(), sizeof count);
  const size_t offset = sizeof(DWORD);
  // Rows are copied only while they fit in the bytes returned, so a count larger than the buffer
  // cannot cause a read past it.
  for (DWORD i = 0; i < count && offset + (i + 1) * sizeof(Row) <= buffer.size(); ++i) {
    Row row;
    memcpy(&row, buffer.data() + offset + i * sizeof row, sizeof row);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::vector<uint64_t> processes_listening_on(uint16_t port) {
  std::vector<uint64_t> pids;
  const DWORD self = GetCurrentProcessId();
  // Id 0 and this process are dropped, and a process listening on both IPv4 and IPv6 is listed
  // once.
  auto add = [&](DWORD pid) {
    if (pid != 0 && pid != self && std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
  };
  for (const TcpRowOwnerPid& row : listener_rows<TcpRowOwnerPid>(kAfInet))
    if (port_from_network_order(row.local_port) == port && v4_reaches_loopback(row.local_addr)) add(row.owning_pid);
  for (const Tcp6RowOwnerPid& row : listener_rows<Tcp6RowOwnerPid>(kAfInet6))
    if (port_from_network_order(row.local_port) == port && v6_reaches_loopback(row.local_addr)) add(row.owning_pid);
  return pids;
}

std::optional<std::string> process_executable_name(uint64_t pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return std::nullopt;
  // 32768 wide characters is room for the longest extended-length path; size is updated to the
  // number of characters written.
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  const BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
  CloseHandle(process);
  if (!ok) return std::nullopt;
  path.resize(size);
  const size_t slash = path.find_last_of(L"\\/");
  // Only the file name after the last slash or backslash is returned.
  return wide_to_utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// Names that differ only in ASCII letter case count as equal.
bool same_executable_name(std::string_view a, std::string_view b) { return core::ascii_iequals(a, b); }

core::Status terminate_process(uint64_t pid) {
  // Id 0 and the calling process are refused before any handle is opened.
  if (pid == 0 || pid == GetCurrentProcessId()) return core::make_error("refused to end this process");
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return core::make_error(win_error_text(GetLastError()));
  const BOOL ok = TerminateProcess(process, 1);
  // The error is read before CloseHandle can overwrite it.
  const DWORD error = GetLastError();
  CloseHandle(process);
  if (!ok) return core::make_error(win_error_text(error));
  return {};
}

}  // namespace ostrel::gui::os
