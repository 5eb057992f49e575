/*
 * Wraps one reusable libcurl easy handle as a WebDriver HTTP transport. The handle and the JSON
 * headers are made once, and each request resets the options that differ between methods. An
 * answer is gathered through collect up to a size cap, and an optional stop flag is polled through
 * the progress callback. Failures are reported as texts that start with the method and URL. A
 * failure means no HTTP answer arrived, while any HTTP status comes back as an HttpAnswer.
 */
#include "automation/webdriver/connection.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include "net/curl_global.h"

namespace ostrel::gui::automation {
namespace {

// A driver's answers are kilobytes (a list of 100,000 elements is some 8 MB); more is refused
// before it is read further.
constexpr size_t kMaxAnswerBytes = 32u << 20;

// State handed to collect: where the body goes, and whether the cap stopped it.
struct Collected {
  std::string* body = nullptr;
  bool too_big = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* into = static_cast<Collected*>(user);
  const size_t n = size * count;
  // The cap is checked before appending, so the body never grows past 32 MiB. Returning a count
  // other than n makes libcurl abort with a write error.
  if (into->body->size() + n > kMaxAnswerBytes) {
    into->too_big = true;
    return 0;  // aborts the transfer
  }
  into->body->append(data, n);
  return n;
}

// Cuts a transfer off once the stop flag is raised.
int watch_stop_flag(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* stop = static_cast<const std::atomic<bool>*>(user);
  // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK. A null stop
  // pointer never aborts.
  return stop && stop->load() ? 1 : 0;
}

}  // namespace

WebDriverConnection::WebDriverConnection() {
  // Without global libcurl setup, curl_ and headers_ stay null. request then fails and reports the
  // setup error.
  if (!net::curl_ready().ok()) return;
  curl_ = curl_easy_init();
  headers_ = curl_slist_append(headers_, "Content-Type: application/json; charset=utf-8");
  headers_ = curl_slist_append(headers_, "Accept: application/json");
  // An empty "Expect:" header stops libcurl from sending "Expect: 100-continue" on POST bodies and
  // waiting for the server's interim reply.
  headers_ = curl_slist_append(headers_, "Expect:");
}

WebDriverConnection::~WebDriverConnection() {
  if (curl_) curl_easy_cleanup(curl_);
  curl_slist_free_all(headers_);
}

core::Result<HttpAnswer> WebDriverConnection::request(std::string_view method, const std::string& url,
                                                      std::string_view body, std::chrono::milliseconds timeout,
                                                      bool watch_stop) {
  // Passing false for watch_stop ignores the flag entirely, both here and in the progress
  // callback.
  const std::atomic<bool>* stop = watch_stop ? stop_ : nullptr;
  if (stop && stop->load())
    return core::make_error(fmt::format("WebDriver {} {}: {}", method, url, kStoppedBeforeSending));
  if (!curl_ || !headers_) {
    auto ready = net::curl_ready();
    return core::make_error(fmt::format("WebDriver {} {}: {}", method, url,
                                        ready.ok() ? std::string("libcurl unavailable") : ready.error().display()));
  }
  HttpAnswer answer;
  Collected collected{&answer.body};
  char error_buffer[CURL_ERROR_SIZE] = {0};
  CURL* c = curl_;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers_);
  // An empty proxy plus "*" in the no-proxy list keeps libcurl from using any proxy, including one
  // named in environment variables.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // Stops libcurl from using signals for time-outs, which the process may share with other
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  // The progress callback runs only when progress is switched on, so it is enabled exactly when a
  // flag is watched.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, stop ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stop ? watch_stop_flag : nullptr);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
  if (method == "POST") {
    // The handle is reused, so a POST must clear a custom verb such as "DELETE" left by an earlier
    // request.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  } else {
    // libcurl copies string options, so the temporary is enough.
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : std::string(method).c_str());
  }

  const CURLcode rc = curl_easy_perform(c);
  // Both the error buffer and the body live on this call's stack, and the handle outlives them, so
  // their pointers are cleared before returning.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
  // Checked before rc, so an answer over the cap reports its size rather than libcurl's generic
  // write error.
  if (collected.too_big) {
    return core::make_error(
        fmt::format("WebDriver {} {}: the driver's answer is larger than {} MB", method, url, kMaxAnswerBytes >> 20));
  }
  // Only an abort while a flag is watched counts as a stop. After this the driver may still have
  // carried the command out.
  if (rc == CURLE_ABORTED_BY_CALLBACK && stop)
    return core::make_error(fmt::format("WebDriver {} {}: {}", method, url, kStoppedUnderWay));
  if (rc != CURLE_OK) {
    const std::string detail = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(rc));
    return core::make_error(fmt::format("WebDriver {} {}: {}", method, url, detail));
  }
  // Read only after a completed transfer. Any status, including 4xx and 5xx, counts as an answer
  // for exchange to judge.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

std::string escape_path_segment(std::string_view segment) {
  (void)net::curl_ready();
  std::string out;
  // A null handle is enough for curl_easy_escape. If it returns null, the result is an empty
  // string. Example: "a b/c" becomes "a%20b%2Fc".
  if (char* e = curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size()))) {
    out = e;
    curl_free(e);
  }
  return out;
}

}  // namespace ostrel::gui::automation
