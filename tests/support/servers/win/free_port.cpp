// Winsock twin of free_port.cpp.
#include <winsock2.h>

#include <stdexcept>

#include "support/servers/free_port.h"

namespace ostrel::test {
namespace {

SOCKET bound_socket(uint16_t& port) {
  // Winsock is started once per process: the static's initializer runs on the first call only, and
  // later calls reuse its result.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
  // A listener that owns its port alone, as on Linux.
  BOOL exclusive = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(s);
    throw std::runtime_error("bind failed");
  }
  // Winsock takes the length as int, where POSIX uses socklen_t.
  int len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return s;
}

}  // namespace

// The port is released at once, so another process may take it before the caller binds it.
uint16_t free_port() {
  uint16_t port = 0;
  ::closesocket(bound_socket(port));
  return port;
}

TcpListener::TcpListener() {
  const SOCKET s = bound_socket(port_);
  // The SOCKET handle is kept in the int field shared with the POSIX build and cast back on close.
  fd_ = static_cast<int>(s);
  if (::listen(s, 16) != 0) throw std::runtime_error("listen failed");
}

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::closesocket(static_cast<SOCKET>(fd_));
}

}  // namespace ostrel::test
