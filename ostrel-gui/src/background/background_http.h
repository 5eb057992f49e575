// What the background downloads share: the request time-out and, for tests, a trusted
// certificate file.
#pragma once

#include <chrono>
#include <filesystem>

namespace ostrel::gui::background {

inline constexpr std::chrono::seconds kBackgroundRequestTimeout{8};

struct BackgroundHttp {
  std::filesystem::path ca_file;  // empty: the system's store
  std::chrono::milliseconds timeout = kBackgroundRequestTimeout;
};

}  // namespace ostrel::gui::background
