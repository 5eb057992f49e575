/*
 * Sets up libcurl once per process, and gives each easy handle the certificate and host-name
 * checks before any TLS connection it makes.
 */
#include "net/curl_global.h"

#include <fmt/format.h>

#include "core/fs_path.h"

namespace ostrel::gui::net {

core::Status curl_ready() {
  // A function-local static, so only the first caller runs the init; later calls reuse the stored
  // code, and a failure is reported again without a retry.
  static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) return core::make_error(fmt::format("curl_global_init: {}", curl_easy_strerror(rc)));
  return {};
}

void set_tls_verification(CURL* easy, const std::filesystem::path& ca_file) {
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_file.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, core::path_to_utf8(ca_file).c_str());  // libcurl keeps a copy
  } else {
#ifdef _WIN32
    curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
  }
}

}  // namespace ostrel::gui::net
