/*
 * Sends one request with libcurl on a fresh handle and gathers the body through the collect
 * callback. An HTTP error status still counts as an answer; error is filled only when the transfer
 * itself fails.
 */
#include "support/servers/http_fetch.h"

#include <curl/curl.h>

namespace ostrel::test {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // Returning the full byte count tells libcurl that all the data was taken; returning less would
  // abort the transfer.
  return size * count;
}

}  // namespace

HttpReply http_fetch(std::string_view method, const std::string& url, std::string_view body, long timeout_ms) {
  HttpReply reply;
  CURL* c = curl_easy_init();
  if (!c) {
    reply.error = "curl_easy_init failed";
    return reply;
  }
  const std::string m(method);
  const std::string payload(body);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // An empty proxy string turns off proxies, including ones set in the environment.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
  if (m == "POST") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  } else if (m != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str());
  }
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) {
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  } else {
    reply.error = curl_easy_strerror(rc);
  }
  curl_easy_cleanup(c);
  return reply;
}

}  // namespace ostrel::test
