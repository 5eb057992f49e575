/*
 * Blocking GET and HEAD both go through perform, which builds the header list once and then loops
 * over redirect hops, using a fresh easy handle for each. Each hop checks the origin allow-list
 * and the time left before it connects. It collects the body through append_body into a BodySink
 * and sorts the outcome into an error, a response, or a further hop. Redirects are followed by
 * hand rather than by curl, so every target passes the same origin and https checks. url_origin
 * normalises addresses for both the allow-list and the redirect rule.
 */
#include "net/http_client.h"

#include "core/ascii.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/fs_path.h"
#include "core/utf8.h"
#include "net/curl_global.h"

namespace ostrel::gui::net {
namespace {

using core::Error;
using core::make_error;
using core::Result;
using Clock = std::chrono::steady_clock;

// Loopback addresses never go through a proxy.
constexpr const char* kNoProxyLoopback = "localhost,127.0.0.0/8,::1";

// These deleters let unique_ptr free curl's handles and lists on every early return in perform.
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// With no limit set, the body is unbounded. over_limit tells perform that curl's write error came
// from the bound, not from the network.
struct BodySink {
  std::string* body;
  std::optional<size_t> limit;
  bool over_limit = false;
};

size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  // The chunk is checked before it is appended, so the body never passes the limit. With a limit
  // of 100, a held body of 90 and a chunk of 20, 110 > 100 is refused and none of the chunk is
  // kept.
  if (sink->limit && sink->body->size() + n > *sink->limit) {
    sink->over_limit = true;
    return 0;  // curl stops with a write error
  }
  sink->body->append(data, n);
  return n;
}

std::string no_proxy_list() {
  std::string list = kNoProxyLoopback;
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* env = std::getenv(name);
    if (env && *env) {
      list += ",";
      list += env;
      break;
    }
  }
  return list;
}

// A CR or LF in a header name or value could start an extra header line, so perform refuses such
// headers.
bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// curl's per-handle detail text is preferred; the generic text for the code is used only when the
// buffer stayed empty.
std::string curl_failure_text(CURLcode rc, const char* errbuf) {
  if (errbuf && *errbuf) return errbuf;
  return curl_easy_strerror(rc);
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool origin_allowed(const std::string& origin, const std::vector<std::string>& allowed) {
  if (origin.empty()) return false;
  return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) { return url_origin(a) == origin; });
}

}  // namespace

std::string HttpResponse::text() const { return core::to_utf8_lossy(body); }

std::string http_status_text(long status) {
  struct Phrase {
    long code;
    const char* text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  // A linear search of the table. A code missing from it, such as 299, comes back as just "299".
  for (const auto& p : kPhrases) {
    if (p.code == status) return fmt::format("{} {}", status, p.text);
  }
  return std::to_string(status);
}

std::string url_origin(std::string_view url) {
  // An init failure, like any parse failure, gives the empty origin.
  if (!curl_ready().ok()) return {};
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return {};
  const std::string text(url);
  // Relative or unparseable text is rejected here, so only absolute addresses produce an origin.
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  std::string out;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    const std::string s = core::ascii_lower(scheme);
    // Any other scheme, such as ftp, leaves the result empty.
    if (s == "http" || s == "https") out = fmt::format("{}://{}:{}", s, core::ascii_lower(host), port);
  }
  // All three parts are freed whether or not the later lookups succeeded.
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  return out;
}

Result<HttpClient> HttpClient::create(HttpClientOptions options) {
  auto ready = curl_ready();
  if (!ready.ok()) return std::move(ready).error();
  // The CA file is only checked for existence here; its contents are read by curl on each request.
  if (!options.ca_file.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.ca_file, ec)) {
      return make_error(fmt::format("CA file not found: {}", core::path_display(options.ca_file)));
    }
  }
  return HttpClient(std::move(options));
}

Result<HttpResponse> HttpClient::get(std::string_view url, const HttpRequestOptions& request) const {
  return perform(false, url, request);
}

Result<HttpResponse> HttpClient::head(std::string_view url, const HttpRequestOptions& request) const {
  return perform(true, url, request);
}

Result<HttpResponse> HttpClient::perform(bool head, std::string_view url, const HttpRequestOptions& request) const {
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || name.find(':') != std::string::npos || has_line_break(name) || has_line_break(value)) {
      return make_error(fmt::format("invalid header {}", name));
    }
    // On success, curl_slist_append returns the same list head with the line added.
    curl_slist* grown = curl_slist_append(headers.get(), fmt::format("{}: {}", name, value).c_str());
    if (!grown) return make_error("out of memory");
    // The pointer is released before reset, because reset with the same pointer would free the
    // list that grown still heads. If an append fails, the earlier list stays owned and is freed
    // on return.
    headers.release();
    headers.reset(grown);
  }

  // A per-request time-out replaces the client's; zero means no limit. The single deadline spans
  // every hop.
  const auto timeout = request.timeout.value_or(options_.timeout);
  const bool limited = timeout.count() > 0;
  const auto deadline = Clock::now() + timeout;
  const std::string no_proxy = no_proxy_list();

  std::string current(url);
  // The loop ends only by returning: a final response, an error, or a refused redirect.
  for (int hop = 0;; ++hop) {
    // The allow-list is checked on every hop before connecting, so redirect targets are held to it
    // as well.
    if (!request.allowed_origins.empty()) {
      const std::string origin = url_origin(current);
      if (!origin_allowed(origin, request.allowed_origins)) {
        return make_error(fmt::format("address not allowed: {}", origin.empty() ? "(not http)" : origin));
      }
    }
    long remaining_ms = 0;
    if (limited) {
      // The time left is handed to curl, so hops share the budget. With a 10 s time-out and a
      // first hop taking 4 s, the second hop gets about 6000 ms.
      remaining_ms =
          static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (remaining_ms <= 0) return make_error("Operation timed out");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return make_error("curl_easy_init failed");
    CURL* c = easy.get();
    char errbuf[CURL_ERROR_SIZE] = {0};
    HttpResponse response;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, current.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // curl does not follow redirects itself, so each Location passes the checks below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    set_tls_verification(c, options_.ca_file);
    curl_easy_setopt(c, CURLOPT_NOPROXY, no_proxy.c_str());
    if (!options_.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (head) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (limited) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, remaining_ms);
    if (options_.connect_timeout.count() > 0) {
      // The connect time-out applies to each hop's connection on its own, beside the overall
      // deadline.
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &append_body);
    BodySink sink{&response.body, request.max_body_bytes};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // A declared length is refused at once; a body without one is stopped by the sink.
    if (request.max_body_bytes) {
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.max_body_bytes));
    }

    const CURLcode rc = curl_easy_perform(c);
    // The status stays 0 when no status line arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    response.url = current;
    char* content_type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type != nullptr) {
      response.content_type = content_type;
    }
    // An oversize body is returned as a response, not an error. Swapping with an empty string
    // releases the memory rather than only clearing it.
    if (sink.over_limit || rc == CURLE_FILESIZE_EXCEEDED) {
      std::string().swap(response.body);
      response.body_too_large = true;
      response.body_error = fmt::format("answer larger than {} bytes", *request.max_body_bytes);
      return response;
    }
    if (rc != CURLE_OK) {
      // With no status, or a redirect status, there is no usable answer. Otherwise the status and
      // partial body are returned with body_error set.
      if (response.status == 0 || is_redirect(response.status)) return make_error(curl_failure_text(rc, errbuf));
      response.body_error = curl_failure_text(rc, errbuf);
      return response;
    }

    char* location = nullptr;
    // A 3xx without a Location target is returned as an ordinary response.
    if (is_redirect(response.status) && curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
      // hop counts the redirects already taken. With max_redirects 10, ten are followed and the
      // eleventh is refused; with 0, any redirect is an error.
      if (hop >= request.max_redirects) return make_error("too many redirects");
      const std::string target = location;
      // A non-http target has an empty origin and fails this test too, so even an http start may
      // only move to https.
      if (url_origin(target).rfind("https://", 0) != 0) {
        return make_error("redirect to a non-https address refused");
      }
      current = target;
      continue;
    }
    return response;
  }
}

}  // namespace ostrel::gui::net
