// A small Windows program the Windows-only tests start:
//   win_helper args OUT ARG...      writes each ARG, then what it sees of its console and
//                                   standard input, one line each (UTF-8) to OUT; exits 3
//   win_helper listen               listens on 127.0.0.1, prints the port, waits to be ended
//   win_helper data-dir OUT         writes the data folder the program would use to OUT
//   win_helper record OUT TARGET    writes TARGET to OUT (a file association's command)
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/fs_path.h"
#include "core/paths.h"
#include "core/platform/win_error.h"
#include "support/processes/under_wine.h"

namespace {

std::string utf8(const wchar_t* text) { return ostrel::core::platform::wide_to_utf8(text); }

bool write_all(const wchar_t* path, const std::string& text) {
  FILE* f = _wfopen(path, L"wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

int listen_forever() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 10;
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 4) != 0)
    return 11;
  // wine (8.0) names a socket's owner only when the owner's own Unix process holds the socket's
  // descriptor, and a socket only bound and put to listen is held by wineserver alone. An option
  // wine sets inside the process (SO_KEEPALIVE) makes it fetch the descriptor and keep it.
  if (ostrel::test::running_under_wine()) {
    const BOOL on = TRUE;
    if (setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on) != 0) return 13;
  }
  int len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  std::printf("%u\n", static_cast<unsigned>(ntohs(addr.sin_port)));
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"listen") return listen_forever();
  if (argc < 3) return 2;
  if (mode == L"args") {
    std::string out;
    for (int i = 3; i < argc; ++i) out += utf8(argv[i]) + "\n";
    out += std::string("console-window=") + (GetConsoleWindow() ? "shown" : "none") + "\n";
    char byte;
    out += std::string("stdin=") + (std::fread(&byte, 1, 1, stdin) == 0 ? "empty" : "data") + "\n";
    return write_all(argv[2], out) ? 3 : 12;
  }
  if (mode == L"data-dir") return write_all(argv[2], ostrel::core::path_to_utf8(ostrel::core::app_data_dir())) ? 0 : 12;
  if (mode == L"record" && argc >= 4) return write_all(argv[2], utf8(argv[3])) ? 0 : 12;
  return 2;
}
