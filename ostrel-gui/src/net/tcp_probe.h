// Whether something accepts TCP connections at an address.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace ostrel::gui::net {

// True when a TCP connection to host:port is made within the time-out; it is closed at once.
// No proxy is used.
bool tcp_connects(std::string_view host, uint16_t port, std::chrono::milliseconds timeout);

}  // namespace ostrel::gui::net
