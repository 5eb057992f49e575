// A blocking HTTP(S) client on libcurl: GET and HEAD with time-outs, a default User-Agent,
// certificate verification that cannot be turned off, and redirects followed only to https.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace ostrel::gui::net {

struct HttpClientOptions {
  // Whole request, redirects included; zero means no limit.
  std::chrono::milliseconds timeout{0};
  // TCP and TLS set-up of each connection; zero means curl's default.
  std::chrono::milliseconds connect_timeout{0};
  // Sent with every request unless a request sets its own User-Agent header.
  std::string user_agent;
  // Trusted certificates in PEM; empty means the system's store. Verification stays on either way.
  std::filesystem::path ca_file;
};

struct HttpRequestOptions {
  // Replaces the client's overall time-out for this request.
  std::optional<std::chrono::milliseconds> timeout;
  // Extra header lines as name and value (no line breaks allowed).
  std::vector<std::pair<std::string, std::string>> headers;
  // When not empty, the address and every redirect target must be on one of these origins
  // ("https://host" or "https://host:port"); anything else is refused before it is asked.
  std::vector<std::string> allowed_origins;
  int max_redirects = 10;
  // When set, a body longer than this many bytes is not taken: a declared length past it is
  // refused before the body comes, any other body is cut off at the bound (see body_too_large).
  std::optional<size_t> max_body_bytes;
};

struct HttpResponse {
  long status = 0;
  std::string body;          // raw bytes as received
  std::string url;           // the address that gave this answer, after redirects
  std::string content_type;  // the Content-Type header as received; empty when absent
  // Set when the connection failed after the status line arrived: `body` is then partial.
  std::optional<std::string> body_error;
  // The body was longer than `max_body_bytes`: the transfer was stopped, `body` is empty and
  // `body_error` is set.
  bool body_too_large = false;

  bool is_success() const { return status >= 200 && status <= 299; }
  // The body as UTF-8, each ill-formed sequence replaced by U+FFFD.
  std::string text() const;
};

// "404 Not Found"; the bare number for a code without a standard reason phrase.
std::string http_status_text(long status);

// "scheme://host:port" in lower case with the scheme's default port filled in; empty when
// the text is not an absolute http or https address.
std::string url_origin(std::string_view url);

class HttpClient {
 public:
  // Fails when libcurl cannot be initialised or the CA file does not exist.
  static core::Result<HttpClient> create(HttpClientOptions options);

  // Errors are transport failures (no connection, time-out, TLS, refused redirect);
  // any status code, 4xx and 5xx included, is a response.
  core::Result<HttpResponse> get(std::string_view url, const HttpRequestOptions& request = {}) const;
  core::Result<HttpResponse> head(std::string_view url, const HttpRequestOptions& request = {}) const;

  const HttpClientOptions& options() const { return options_; }

 private:
  explicit HttpClient(HttpClientOptions options) : options_(std::move(options)) {}
  core::Result<HttpResponse> perform(bool head, std::string_view url, const HttpRequestOptions& request) const;

  HttpClientOptions options_;
};

}  // namespace ostrel::gui::net
