// libcurl's one-time global set-up, and the certificate checks every handle of the application uses.
#pragma once

#include <curl/curl.h>

#include <filesystem>

#include "core/result.h"

namespace ostrel::gui::net {

// Initialises libcurl once per process (thread-safe); the error when that failed.
core::Status curl_ready();

// Verifies the peer's certificate and name: against `ca_file` when one is given, else against the
// system's store.
void set_tls_verification(CURL* easy, const std::filesystem::path& ca_file);

}  // namespace ostrel::gui::net
