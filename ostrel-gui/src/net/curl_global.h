// libcurl's one-time global set-up.
#pragma once

#include "core/result.h"

namespace ostrel::gui::net {

// Initialises libcurl once per process (thread-safe); the error when that failed.
core::Status curl_ready();

}  // namespace ostrel::gui::net
