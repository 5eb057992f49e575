// One keep-alive HTTP connection to a WebDriver server (a libcurl easy handle), JSON in and out.
#pragma once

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

  // `method` is "GET", "POST" or "DELETE"; a POST sends `body` as JSON.
  // Fails only when no HTTP answer arrived; any status is an answer.
  core::Result<HttpAnswer> request(std::string_view method, const std::string& url, std::string_view body,
                                   std::chrono::milliseconds timeout);

 private:
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::chrono::milliseconds connect_timeout_{10'000};
};

// A URL path segment percent-encoded.
std::string escape_path_segment(std::string_view segment);

}  // namespace ostrel::gui::automation
