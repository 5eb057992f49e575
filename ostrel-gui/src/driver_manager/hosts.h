// Outside services that driver provisioning talks to. Deployment constants: the real
// addresses are the defaults here and nowhere else; tests point every one at a local server.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::gui::driver_manager {

struct DriverHosts {
  // Chrome for Testing JSON endpoints (channel builds, LATEST_RELEASE_ of a major version).
  std::string cft_json = "https://googlechromelabs.github.io";
  // Chrome for Testing download storage (exact builds and the archives themselves).
  std::string cft_storage = "https://storage.googleapis.com";
  // GitHub REST API (latest geckodriver release).
  std::string github_api = "https://api.github.com";
  // Where geckodriver release assets are served from, redirects included.
  std::vector<std::string> geckodriver_downloads = {
      "https://github.com",
      "https://objects.githubusercontent.com",
      "https://release-assets.githubusercontent.com",
  };
  // Extra trusted certificates (PEM); empty means the system's store.
  std::filesystem::path ca_file;

  // Every service at one origin, trusting the given certificate (for a local test server).
  static DriverHosts at_origin(const std::string& origin, const std::filesystem::path& ca_file) {
    DriverHosts h;
    h.cft_json = origin;
    h.cft_storage = origin;
    h.github_api = origin;
    h.geckodriver_downloads = {origin};
    h.ca_file = ca_file;
    return h;
  }
};

}  // namespace ostrel::gui::driver_manager
