// One keep-alive HTTP connection to a WebDriver server (a libcurl easy handle), JSON in and out.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "core/result.h"

typedef void CURL;
struct curl_slist;

namespace ostrel::gui::automation {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

class WebDriverConnection {
 public:
  WebDriverConnection();
  ~WebDriverConnection();
  WebDriverConnection(const WebDriverConnection&) = delete;
  WebDriverConnection& operator=(const WebDriverConnection&) = delete;

  void set_connect_timeout(std::chrono::milliseconds timeout) { connect_timeout_ = timeout; }
  // While `stop` is raised, requests that watch it are not sent, and one under way is cut off.
  void watch_stop(const std::atomic<bool>* stop) { stop_ = stop; }
  bool stop_raised() const { return stop_ && stop_->load(); }

  // `method` is "GET", "POST" or "DELETE"; a POST sends `body` as JSON.
  // Fails only when no HTTP answer arrived; any status is an answer.
  core::Result<HttpAnswer> request(std::string_view method, const std::string& url, std::string_view body,
                                   std::chrono::milliseconds timeout, bool watch_stop = true);

 private:
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::chrono::milliseconds connect_timeout_{10'000};
  const std::atomic<bool>* stop_ = nullptr;
};

// The failure of a request that the stop flag kept from being sent, and of one it cut off
// (which the driver may have carried out).
inline constexpr std::string_view kStoppedBeforeSending = "остановлено пользователем, команда не отправлена";
inline constexpr std::string_view kStoppedUnderWay = "остановлено пользователем, ответ драйвера не получен";

// A URL path segment percent-encoded.
std::string escape_path_segment(std::string_view segment);

}  // namespace ostrel::gui::automation
