// A stand-in WebDriver server for tests of what the real chromedriver cannot show.
//
// Takes "--port=N" or "--port N" and listens on 127.0.0.1:N. GET /status answers ready,
// GET /shutdown answers and exits, POST /session answers chromedriver's session-not-created
// error for a browser version it does not support. OSTREL_FAKE_DRIVER_MODE may hold
// "never-listen" (prints its lines, then waits without listening), "ignore-shutdown" and/or
// "print-body" (prints the body of every request after its request line).
//
// Where no real chromedriver can run (the Windows build), a copy whose file ends in the line
// "ostrel-stand-in: chromedriver" plays one: it prints chromedriver's first line and its ready
// message names ChromeDriver.
#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
using socket_t = SOCKET;
constexpr int kNoSignal = 0;
void close_socket(socket_t s) { ::closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using socket_t = int;
constexpr int kNoSignal = MSG_NOSIGNAL;
void close_socket(socket_t s) { ::close(s); }
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Whether this executable's file ends in the line that makes it play chromedriver.
bool plays_chromedriver() {
#ifdef _WIN32
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return false;
  std::ifstream in(self, std::ios::binary);
#else
  std::ifstream in("/proc/self/exe", std::ios::binary);
#endif
  const std::string tail = "\nostrel-stand-in: chromedriver\n";
  in.seekg(0, std::ios::end);
  const auto size = static_cast<long long>(in.tellg());
  if (size < static_cast<long long>(tail.size())) return false;
  in.seekg(size - static_cast<long long>(tail.size()));
  std::string got(tail.size(), '\0');
  in.read(got.data(), static_cast<std::streamsize>(got.size()));
  return got == tail;
}

void wait_forever() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

void send_all(socket_t fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, static_cast<int>(data.size() - done), kNoSignal);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void respond(socket_t fd, int status, const char* reason, const std::string& body) {
  std::string head =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n";
  send_all(fd, head + body);
}

// Reads one request; returns false when the peer went away first.
bool read_request(socket_t fd, std::string& method, std::string& path, std::string& body) {
  std::string data;
  char buf[4096];
  size_t header_end = std::string::npos;
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > 1 << 20) return false;
  }
  size_t length = 0;
  const std::string headers = data.substr(0, header_end);
  for (const char* key : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
    const size_t at = headers.find(key);
    if (at != std::string::npos) length = std::strtoul(headers.c_str() + at + std::strlen(key), nullptr, 10);
  }
  while (data.size() < header_end + 4 + length) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  const size_t sp1 = data.find(' ');
  const size_t sp2 = data.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  method = data.substr(0, sp1);
  path = data.substr(sp1 + 1, sp2 - sp1 - 1);
  body = data.substr(header_end + 4);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 1;
#endif
  int port = 9515;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--port=", 0) == 0)
      port = std::atoi(a.c_str() + 7);
    else if (a == "--port" && i + 1 < argc)
      port = std::atoi(argv[++i]);
  }
  const std::string mode = env_or("OSTREL_FAKE_DRIVER_MODE", "");
  const std::string browser = env_or("OSTREL_FAKE_DRIVER_BROWSER", "156.0.8078.149");
  std::string joined;
  for (int i = 1; i < argc; ++i) joined += std::string(i > 1 ? " " : "") + argv[i];
  const bool chromedriver = plays_chromedriver();
  if (chromedriver) std::printf("Starting ChromeDriver %s (stand-in) on port %d\n", browser.c_str(), port);
  std::printf("Starting fake WebDriver on port %d (args: %s)\n", port, joined.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "fake WebDriver: stand-in for tests\n");

  if (mode.find("never-listen") != std::string::npos) {
    wait_forever();
  }

  const socket_t server = ::socket(AF_INET, SOCK_STREAM, 0);
#ifndef _WIN32
  // (On Windows the option would let a second listener take the port.)
  const int one = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 16) != 0) {
    std::fprintf(stderr, "fake WebDriver: port %d not available\n", port);
    return 1;
  }
#ifdef _WIN32
  // wine names a listener's owner only once the owner's process holds the socket's descriptor,
  // which an option wine applies inside the process makes it take (tests/os/win/helper too).
  const BOOL on = TRUE;
  ::setsockopt(server, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
#endif
  const bool ignore_shutdown = mode.find("ignore-shutdown") != std::string::npos;
  const bool print_body = mode.find("print-body") != std::string::npos;
  for (;;) {
    const socket_t client = ::accept(server, nullptr, nullptr);
#ifdef _WIN32
    if (client == INVALID_SOCKET) continue;
#else
    if (client < 0) continue;
#endif
    std::string method, path, body;
    if (!read_request(client, method, path, body)) {
      close_socket(client);
      continue;
    }
    std::printf("fake WebDriver: %s %s\n", method.c_str(), path.c_str());
    if (print_body) std::printf("fake WebDriver: body %s\n", body.c_str());
    std::fflush(stdout);
    if (method == "GET" && path == "/status") {
      respond(client, 200, "OK",
              chromedriver ? R"({"value":{"ready":true,"message":"ChromeDriver ready for new sessions."}})"
                           : R"({"value":{"ready":true,"message":"fake WebDriver ready"}})");
    } else if (method == "GET" && path == "/shutdown") {
      respond(client, 200, "OK", R"({"value":null})");
      if (!ignore_shutdown) {
        close_socket(client);
        return 0;
      }
    } else if (method == "POST" && path == "/session") {
      respond(
          client, 500, "Internal Server Error",
          R"({"value":{"error":"session not created","message":"session not created: This version of ChromeDriver only supports Chrome version 114\nCurrent browser version is )" +
              browser + R"( with binary path /usr/bin/chromium","stacktrace":""}})");
    } else {
      respond(client, 404, "Not Found", R"({"value":{"error":"unknown command","message":"unknown command"}})");
    }
    close_socket(client);
  }
}
