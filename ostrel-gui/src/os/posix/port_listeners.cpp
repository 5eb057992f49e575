#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "os/port_listeners.h"

#include "core/ascii.h"

namespace ostrel::gui::os {
namespace {

// Matched against the state column of the socket tables.
constexpr const char* kListenState = "0A";

bool reaches_loopback_v4(const std::string& hex) {
  // Host byte order: the first octet is the last pair of digits.
  return hex == "00000000" || (hex.size() == 8 && (hex.substr(6) == "7F" || hex.substr(6) == "7f"));
}

bool reaches_loopback_v6(const std::string& hex) {
  std::string h = hex;
  for (char& c : h) c = core::ascii_upper(c);
  if (h == "00000000000000000000000000000000") return true;  // ::
  if (h == "00000000000000000000000001000000") return true;  // ::1
  // ::ffff:a.b.c.d with a loopback or unspecified IPv4 address.
  if (h.size() == 32 && h.substr(0, 16) == "0000000000000000" && h.substr(16, 8) == "FFFF0000") {
    // The last eight digits are the IPv4 address in the same order the IPv4 check expects.
    return reaches_loopback_v4(h.substr(24));
  }
  return false;
}

void collect_inodes(const char* table, bool v6, uint16_t port, std::set<std::string>& inodes) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    // A line with fewer than ten fields is skipped.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    if (state != kListenState) continue;
    const size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    // "0100007F:1F90" gives port 0x1F90, that is 8080, and address "0100007F".
    const unsigned long local_port = std::strtoul(local.c_str() + colon + 1, nullptr, 16);
    if (local_port != port) continue;
    const std::string address = local.substr(0, colon);
    if (!(v6 ? reaches_loopback_v6(address) : reaches_loopback_v4(address))) continue;
    // Stored as "socket:[inode]", the text a /proc/<pid>/fd link shows, so links compare directly;
    // inode "0" is skipped.
    if (inode != "0") inodes.insert("socket:[" + inode + "]");
  }
}

bool all_digits(const std::string& s) { return !s.empty() && core::all_ascii_digits(s); }

}  // namespace

std::vector<uint64_t> processes_listening_on(uint16_t port) {
  std::set<std::string> sockets;
  collect_inodes("/proc/net/tcp", false, port, sockets);
  collect_inodes("/proc/net/tcp6", true, port, sockets);
  std::vector<uint64_t> pids;
  // With no matching socket, no process directory is read.
  if (sockets.empty()) return pids;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!all_digits(name) || name == self) continue;
    std::error_code fd_ec;
    // A descriptor folder that cannot be opened, as for another user's process, ends its loop at
    // once and the process is not listed.
    for (std::filesystem::directory_iterator fd(it->path() / "fd", fd_ec), fd_end; !fd_ec && fd != fd_end;
         fd.increment(fd_ec)) {
      std::error_code link_ec;
      const auto target = std::filesystem::read_symlink(fd->path(), link_ec);
      if (!link_ec && sockets.count(target.string())) {
        pids.push_back(std::stoull(name));
        // The first matching descriptor lists the pid, so each process appears once.
        break;
      }
    }
  }
  return pids;
}

std::optional<std::string> process_executable_name(uint64_t pid) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return std::nullopt;
  std::string name = exe.filename().string();
  // An executable replaced on disk while it runs shows this suffix.
  static const std::string kDeleted = " (deleted)";
  // "chrome (deleted)" gives "chrome"; a name that is only the suffix is kept as is.
  if (name.size() > kDeleted.size() && name.compare(name.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    name.resize(name.size() - kDeleted.size());
  }
  return name;
}

// Names are compared byte for byte, so case matters here.
bool same_executable_name(std::string_view a, std::string_view b) { return a == b; }

core::Status terminate_process(uint64_t pid) {
  // kill with pid 0 would signal the whole process group, and this process is never ended, so both
  // are refused.
  if (pid == 0 || pid == static_cast<uint64_t>(::getpid())) return core::make_error("refused to end this process");
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return core::make_error(std::strerror(errno));
  return {};
}

}  // namespace ostrel::gui::os
