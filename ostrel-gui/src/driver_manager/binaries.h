// Driver executables in the drivers folder: the chromedriver that matches the installed
// Chrome and the newest geckodriver, downloaded and unpacked when the one on disk is not it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "driver_manager/archive.h"
#include "driver_manager/dependencies.h"
#include "driver_manager/hosts.h"
#include "net/http_client.h"

namespace ostrel::gui::driver_manager {

inline constexpr const char* kDriverUserAgent = "ostrel-gui/1";
inline constexpr const char* kChromedriverMarker = ".chromedriver-chrome-version";
inline constexpr const char* kGeckodriverMarker = ".geckodriver-release-tag";
// A smaller executable counts as damaged.
inline constexpr std::uintmax_t kMinDriverSize = 100000;

std::filesystem::path drivers_dir(const std::filesystem::path& data_dir);

// A chromedriver build: its download address and version.
struct CftBuild {
  std::string url;
  std::string version;
};

// The chromedriver for the installed Chrome (or, when none is found, `chrome_version`; when
// neither, the Stable channel's). Returns the executable's path.
core::Result<std::filesystem::path> ensure_chromedriver_binary(const std::filesystem::path& data_dir,
                                                               const net::HttpClient& client,
                                                               const std::optional<std::string>& chrome_version,
                                                               const DriverDependencies& env = {});

// The newest geckodriver release. Returns the executable's path.
core::Result<std::filesystem::path> ensure_geckodriver_binary(const std::filesystem::path& data_dir,
                                                              const net::HttpClient& client,
                                                              const DriverHosts& hosts = {});

// The download address of the chromedriver build of exactly this version, when one exists.
core::Result<std::string> chromedriver_url_for_version(const net::HttpClient& client, std::string_view version,
                                                       const DriverHosts& hosts = {});

// The Stable channel's chromedriver for this platform.
core::Result<CftBuild> chromedriver_url_stable(const net::HttpClient& client, const DriverHosts& hosts = {});

// The whole body of a GET. The address and every redirect must be https on one of
// `allowed_origins`. A body longer than `max_bytes` is stopped where it passes the bound
// (one that declares such a length, before it comes) and refused; nothing of it is kept. A
// driver archive is packed, so the bound of what it may unpack to serves for it too.
core::Result<std::string> download_bytes(const net::HttpClient& client, std::string_view url,
                                         const std::vector<std::string>& allowed_origins,
                                         std::uint64_t max_bytes = kMaxDriverBytes);

// The executable exists, is at least kMinDriverSize bytes, and its marker, trimmed, is `target`.
bool executable_reusable(const std::filesystem::path& exe, const std::filesystem::path& marker,
                         std::string_view target);

// Digits and dots only, starting and ending with a digit, no empty part ("156.0.8078.149").
bool is_version_text(std::string_view text);

}  // namespace ostrel::gui::driver_manager
