#include "net/curl_global.h"

#include <curl/curl.h>
#include <fmt/format.h>

namespace ostrel::gui::net {

core::Status curl_ready() {
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) return core::make_error(fmt::format("curl_global_init: {}", curl_easy_strerror(rc)));
  return {};
}

}  // namespace ostrel::gui::net
