// The local server's answers and the short request options of the background services' tests.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "background/background_http.h"
#include "support/servers/fixture_server.h"

namespace ostrel::gui::background {

inline test::FixtureRoute answer(int status, std::string body, std::map<std::string, std::string> headers = {}) {
  test::FixtureRoute r;
  r.status = status;
  r.body = std::move(body);
  r.headers = std::move(headers);
  return r;
}

inline BackgroundHttp quick(std::chrono::milliseconds timeout = std::chrono::milliseconds(8000)) {
  BackgroundHttp o;
  o.timeout = timeout;
  return o;
}

}  // namespace ostrel::gui::background
