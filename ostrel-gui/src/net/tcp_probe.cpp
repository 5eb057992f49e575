/*
 * Reports whether a TCP connection to a host and port opens within the time limit. It uses libcurl
 * in connect-only mode, and any failure, including curl's set-up, comes back as false.
 */
#include "net/tcp_probe.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

#include "net/curl_global.h"

namespace ostrel::gui::net {

bool tcp_connects(std::string_view host, uint16_t port, std::chrono::milliseconds timeout) {
  if (!curl_ready().ok()) return false;
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return false;
  const std::string url = host.find(':') != std::string_view::npos ? fmt::format("http://[{}]:{}/", host, port)
                                                                   : fmt::format("http://{}:{}/", host, port);
  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // The transfer ends once connected, so no HTTP request is sent. A proxy is bypassed for every
  // host.
  curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  return curl_easy_perform(c) == CURLE_OK;
}

}  // namespace ostrel::gui::net
