/*
 * Finds free loopback TCP ports by binding to port 0, which makes the kernel pick a port, and then
 * reading the chosen number back. free_port releases the socket at once, while TcpListener keeps
 * it open and listening until it is destroyed.
 */
#include "support/servers/free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ostrel::test {
namespace {

int bound_socket(uint16_t& port) {
  // SOCK_CLOEXEC keeps the socket out of child processes the tests spawn.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

uint16_t free_port() {
  uint16_t port = 0;
  ::close(bound_socket(port));
  return port;
}

TcpListener::TcpListener() {
  fd_ = bound_socket(port_);
  if (::listen(fd_, 16) != 0) throw std::runtime_error("listen failed");
}

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace ostrel::test
