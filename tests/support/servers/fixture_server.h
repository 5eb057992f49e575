// A local HTTP(S) server (python3 http.server, with a certificate made by openssl for
// IP 127.0.0.1) that answers from routes the test sets and logs every request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/files/temp_dir.h"
#include "support/processes/child_process.h"

namespace ostrel::test {

struct FixtureRoute {
  int status = 200;
  std::string body;                 // UTF-8 text; for bytes use body_file
  std::filesystem::path body_file;  // served instead of `body` when set
  std::map<std::string, std::string> headers;
  double delay_seconds = 0;
  std::optional<size_t> truncate;           // send only this many body bytes, then close
  bool chunked = false;                     // sent in chunks, without a Content-Length
  std::optional<uint64_t> declared_length;  // Content-Length sent in place of the body's own
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
};

class FixtureServer {
 public:
  enum class Scheme { kHttps, kHttp };
  explicit FixtureServer(Scheme scheme = Scheme::kHttps);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  uint16_t port() const { return port_; }
  // "https://127.0.0.1:PORT" (or http).
  std::string origin() const;
  // The server's certificate, to be trusted by clients (empty for plain HTTP).
  const std::filesystem::path& ca_file() const { return ca_file_; }
  const TempDir& dir() const { return dir_; }

  // Sets the answer for an exact request path (query included); others get 404.
  void route(const std::string& path, FixtureRoute r);
  void route_text(const std::string& path, const std::string& body, int status = 200);
  void route_redirect(const std::string& path, int status, const std::string& location);
  void remove_route(const std::string& path);
  // Writes the bytes to a file in the server's folder and serves them at the path.
  void route_bytes(const std::string& path, const std::string& bytes, int status = 200);

  std::vector<LoggedRequest> requests() const;
  void clear_requests();

 private:
  void write_routes();

  TempDir dir_;
  Scheme scheme_;
  std::filesystem::path ca_file_;
  std::map<std::string, FixtureRoute> routes_;
  std::unique_ptr<ChildProcess> process_;
  uint16_t port_ = 0;
  int files_ = 0;
};

}  // namespace ostrel::test
