// A plain blocking HTTP request for tests (no proxy), on libcurl.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::test {

struct HttpReply {
  long status = 0;  // 0: no answer
  std::string body;
  std::string error;
};

HttpReply http_fetch(std::string_view method, const std::string& url, std::string_view body = {},
                     long timeout_ms = 10'000);

}  // namespace ostrel::test
