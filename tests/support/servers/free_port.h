// Free TCP ports on 127.0.0.1 and a listener that holds one.
#pragma once

#include <cstdint>

namespace ostrel::test {

// A port that was free a moment ago (bound to port 0, read back, released).
uint16_t free_port();

// Holds a listening socket on 127.0.0.1 that never accepts.
class TcpListener {
 public:
  TcpListener();
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace ostrel::test
