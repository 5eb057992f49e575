// Winsock twin of child_process.cpp. The programs are Debian's: scripts/windows/linux_launcher.py
// starts them on the Linux side; its address and token come in OSTREL_LINUX_LAUNCHER
// (HOST:PORT:TOKEN, set by scripts/windows/test_windows.sh). Paths handed back by the programs
// stay Linux paths.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/processes/child_process.h"
#include "support/processes/linux_only.h"

namespace ostrel::test {
namespace {

// One message from the launcher: kind is the type byte and payload holds the bytes after the
// length. The kinds handled here are 'S' for started (any other first kind carries an error text),
// 'O' for stdout, 'E' for stderr and 'X' for exit, whose payload is the exit code as text.
struct Frame {
  char kind = 0;
  std::string payload;
};

// Closes the connection unless released.
class Connection {
 public:
  explicit Connection(SOCKET s) : s_(s) {}
  ~Connection() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  SOCKET get() const { return s_; }
  // Hands the socket to the caller, so start can return it while every throw before that point
  // still closes it.
  SOCKET release() { return std::exchange(s_, INVALID_SOCKET); }

 private:
  SOCKET s_;
};

std::string program_name(const std::vector<std::string>& argv) {
  return argv.empty() ? std::string("a program") : argv[0];
}

// send may take only part of the buffer, so it loops until everything is sent. A zero or negative
// count counts as failure.
bool send_all(SOCKET s, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const int n = ::send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// One type byte, the length (4 bytes, big-endian), the payload.
bool send_frame(SOCKET s, char kind, const std::string& payload = {}) {
  // A payload of 300 bytes gives the header kind, 0x00, 0x00, 0x01, 0x2C, and an empty payload
  // gives five bytes with a zero length.
  const auto n = static_cast<uint32_t>(payload.size());
  std::string frame{kind, static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  return send_all(s, frame + payload);
}

// recv returns zero when the peer has closed and a negative value on error, and both end the loop
// as failure.
bool recv_exact(SOCKET s, char* out, size_t size) {
  for (size_t got = 0; got < size;) {
    const int n = ::recv(s, out + got, static_cast<int>(size - got), 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

Frame read_frame(SOCKET s) {
  unsigned char header[5];
  if (!recv_exact(s, reinterpret_cast<char*>(header), sizeof header))
    throw std::runtime_error("the Linux launcher closed the connection");
  Frame f;
  f.kind = static_cast<char>(header[0]);
  // The length is decoded in the same byte order send_frame uses, so 00 00 01 2C gives 300.
  const uint32_t size =
      (uint32_t{header[1]} << 24) | (uint32_t{header[2]} << 16) | (uint32_t{header[3]} << 8) | header[4];
  f.payload.resize(size);
  // An empty payload skips the receive altogether.
  if (size > 0 && !recv_exact(s, f.payload.data(), size))
    throw std::runtime_error("the Linux launcher closed the connection");
  return f;
}

bool wait_readable(SOCKET s, std::chrono::milliseconds timeout) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  // The milliseconds are split for timeval, so 2500 ms gives 2 s and 500000 us. Winsock ignores
  // select's first argument.
  timeval tv{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
  // A time-out returns zero and a failure returns SOCKET_ERROR, and both read as not readable.
  return ::select(0, &set, nullptr, nullptr, &tv) > 0;
}

void forward_stderr(const std::string& bytes) {
  // stderr is flushed at once, so the child's stderr appears among the test's output as each frame
  // arrives.
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

// A socket the children of this test program do not inherit: an inherited copy would keep
// the connection open after it is closed here, and the program would not be killed.
SOCKET private_socket() {
  SOCKET s =
      ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // Falls back to plain socket() where the flagged call fails, and inheritance is then cleared on
  // whichever socket was made.
  if (s == INVALID_SOCKET) s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}

// Connects to the launcher and starts the program; throws when it cannot be started.
SOCKET start(const std::vector<std::string>& argv) {
  // Winsock is started once per process, on first use. A failure is remembered, and every later
  // start throws.
  static const bool winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!winsock) throw std::runtime_error("WSAStartup failed");
  const std::string where = linux_launcher_address();
  const size_t colon = where.find(':');
  const size_t second = colon == std::string::npos ? colon : where.find(':', colon + 1);
  if (second == std::string::npos)
    throw std::runtime_error("cannot start " + program_name(argv) +
                             ": no Linux launcher (OSTREL_LINUX_LAUNCHER=HOST:PORT:TOKEN, set by "
                             "scripts/windows/test_windows.sh)");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // stoi throws std::invalid_argument when the port part is not a number.
  addr.sin_port = htons(static_cast<u_short>(std::stoi(where.substr(colon + 1, second - colon - 1))));
  // inet_pton with AF_INET accepts only a dotted IPv4 address, not a host name.
  if (::inet_pton(AF_INET, where.substr(0, colon).c_str(), &addr.sin_addr) != 1)
    throw std::runtime_error("bad OSTREL_LINUX_LAUNCHER address");
  // From here on, every throw closes the socket through the Connection.
  Connection c(private_socket());
  if (::connect(c.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("cannot start " + program_name(argv) + ": the Linux launcher does not answer");
  // Turning off Nagle lets small frames, such as the five-byte 'C', leave at once.
  BOOL no_delay = TRUE;
  ::setsockopt(c.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof no_delay);
  // The request is a single JSON line with the token and argv. The first frame that comes back
  // says whether the program started.
  const nlohmann::json request = {{"token", where.substr(second + 1)}, {"argv", argv}};
  if (!send_all(c.get(), request.dump() + "\n")) throw std::runtime_error("the Linux launcher closed the connection");
  const Frame first = read_frame(c.get());
  if (first.kind != 'S') throw std::runtime_error("cannot start " + program_name(argv) + ": " + first.payload);
  return c.release();
}

}  // namespace

// start throws on every failure, so a constructed object holds a connected socket.
ChildProcess::ChildProcess(const std::vector<std::string>& argv) : socket_(start(argv)) {}

ChildProcess::~ChildProcess() {
  const SOCKET s = static_cast<SOCKET>(socket_);
  try {
    // stdin closed, a moment to exit, then the launcher kills what is left when the connection closes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // If the close frame cannot be sent, the wait is skipped and the socket is closed at once.
    if (!send_frame(s, 'C')) ended_ = true;
    while (!ended_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The two-second deadline covers all frames together. 'O' frames arriving now are dropped,
      // while 'E' frames are still passed on.
      if (left.count() <= 0 || !wait_readable(s, left)) break;
      // read_frame throws if the launcher drops the connection during the wait. The catch keeps
      // the destructor from throwing, and the socket is still closed.
      const Frame f = read_frame(s);
      if (f.kind == 'E') forward_stderr(f.payload);
      if (f.kind == 'X') ended_ = true;
    }
  } catch (const std::exception&) {
  }
  ::closesocket(s);
}

// Whole lines already buffered are returned first, even after the child has exited. Only when no
// whole line is left do ended_ or the deadline end the call.
std::string ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const SOCKET s = static_cast<SOCKET>(socket_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (std::string line; take_line(line)) return line;
    if (ended_) throw std::runtime_error("the child process closed its output");
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("no line from the child process in time");
    // A select time-out loops back to the deadline check, which then throws.
    if (!wait_readable(s, left)) continue;
    const Frame f = read_frame(s);
    // An 'O' payload need not end on a line boundary. take_line splits the buffer and keeps a
    // partial last line in buffered_.
    if (f.kind == 'O') buffered_ += f.payload;
    if (f.kind == 'E') forward_stderr(f.payload);
    if (f.kind == 'X') ended_ = true;
  }
}

std::string run_and_capture(const std::vector<std::string>& argv) {
  Connection c(start(argv));
  // 'C' is sent at once, so the program sees an empty stdin. Frames are then collected until 'X',
  // with no deadline, for as long as the launcher keeps the connection open.
  if (!send_frame(c.get(), 'C')) throw std::runtime_error("the Linux launcher closed the connection");
  std::string out, err;
  while (true) {
    const Frame f = read_frame(c.get());
    if (f.kind == 'O') out += f.payload;
    if (f.kind == 'E') err += f.payload;
    if (f.kind == 'X') {
      // A nonzero code, e.g. a payload of "2", throws with the collected stderr, and the collected
      // stdout is dropped.
      if (f.payload != "0") throw std::runtime_error(argv[0] + " failed (exit " + f.payload + "): " + err);
      return out;
    }
  }
}

}  // namespace ostrel::test
