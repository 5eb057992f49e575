/*
 * Backs DriverFixture and the driver-byte helpers. It fills a local HTTPS server with the
 * documents and archives the driver manager downloads, and builds the dependencies and HTTP client
 * that point the product at that server. It also lists the requests the server received. Tests
 * call the serve_ methods before running the code under test, then compare request_lines() with
 * what they expect.
 */
#include "support/servers/driver_fixture.h"

#include <nlohmann/json.hpp>

#include "driver_manager/binaries.h"
#include "support/files/archive_builder.h"
#include "support/files/build_paths.h"

namespace ostrel::test {

std::string fake_driver_bytes() {
  std::string bytes = read_all(::ostrel::test::build_paths::fake_webdriver_exe());
  // Bytes after the executable's image change nothing when it runs.
  if (bytes.size() < gui::driver_manager::kMinDriverSize) bytes.resize(gui::driver_manager::kMinDriverSize + 1, '\0');
  return bytes;
}

std::string real_chromedriver_bytes() {
#ifdef _WIN32
  // No chromedriver.exe runs here: the stand-in plays it (tests/fake_driver).
  return fake_driver_bytes() + "\nostrel-stand-in: chromedriver\n";
#else
  return read_all("/usr/lib/chromium/chromedriver");
#endif
}

// Computed once, on the first call, and shared by every later call.
const gui::driver_manager::DriverPlatform& driver_platform() {
  static const gui::driver_manager::DriverPlatform platform = gui::driver_manager::DriverPlatform::current();
  return platform;
}

std::string chromedriver_file() { return driver_platform().chromedriver_exe; }

std::string geckodriver_file() { return driver_platform().geckodriver_exe; }

namespace {

// The folder Chrome for Testing's archives hold the driver in.
std::string cft_folder() { return std::string("chromedriver-") + driver_platform().cft_platform; }

}  // namespace

DriverFixture::DriverFixture(int sleep_divisor) : pacing(sleep_divisor) {}

// Hosts point at the local server and trust its CA file; chrome and pacing point at this fixture's
// members, so the fixture must outlive the dependencies.
gui::driver_manager::DriverDependencies DriverFixture::env() {
  gui::driver_manager::DriverDependencies e;
  e.hosts = gui::driver_manager::DriverHosts::at_origin(server.origin(), server.ca_file());
  e.chrome = &chrome;
  e.pacing = &pacing;
  return e;
}

gui::net::HttpClient DriverFixture::client() {
  gui::net::HttpClientOptions o;
  o.timeout = std::chrono::seconds(300);
  o.user_agent = gui::driver_manager::kDriverUserAgent;
  o.ca_file = server.ca_file();
  return std::move(gui::net::HttpClient::create(o)).value();
}

// For version 120.0.1 on linux64:
// /chrome-for-testing-public/120.0.1/linux64/chromedriver-linux64.zip.
std::string DriverFixture::build_path(const std::string& version) {
  const std::string p = driver_platform().cft_platform;
  return "/chrome-for-testing-public/" + version + "/" + p + "/chromedriver-" + p + ".zip";
}

void DriverFixture::serve_chromedriver_build(const std::string& version, const std::string& exe_bytes) {
  // The executable and a license file both sit in the chromedriver-<platform> folder.
  server.route_bytes(build_path(version), make_zip({file_item(cft_folder() + "/LICENSE.chromedriver", "license"),
                                                    file_item(cft_folder() + "/" + chromedriver_file(), exe_bytes)}));
}

void DriverFixture::serve_stable(const std::string& version, const std::string& zip_path,
                                 const std::string& exe_bytes) {
  // Beta names a higher version with no downloads, and Stable also lists a chrome download and a
  // mac-arm64 driver, so only Stable's entry for this platform leads to zip_path.
  nlohmann::json doc = {
      {"timestamp", "2024-01-01T00:00:00.000Z"},
      {"channels",
       {{"Beta", {{"channel", "Beta"}, {"version", "999.0.0.0"}, {"downloads", nlohmann::json::object()}}},
        {"Stable",
         {{"channel", "Stable"},
          {"version", version},
          {"revision", "1"},
          {"downloads",
           {{"chrome", {{{"platform", "linux64"}, {"url", server.origin() + "/chrome.zip"}}}},
            {"chromedriver",
             {{{"platform", "mac-arm64"}, {"url", server.origin() + "/mac-arm64.zip"}},
              {{"platform", driver_platform().cft_platform}, {"url", server.origin() + zip_path}}}}}}}}}},
  };
  server.route_text("/chrome-for-testing/last-known-good-versions-with-downloads.json", doc.dump());
  // Unlike serve_chromedriver_build, this archive holds only the executable.
  server.route_bytes(zip_path, make_zip({file_item(cft_folder() + "/" + chromedriver_file(), exe_bytes)}));
}

void DriverFixture::serve_latest_release(const std::string& major, const std::string& body, int status) {
  server.route_text("/chrome-for-testing/LATEST_RELEASE_" + major, body, status);
}

void DriverFixture::serve_geckodriver_release(const std::string& tag, const std::string& exe_bytes) {
  // For tag v0.34.0 on Linux the asset is geckodriver-v0.34.0-linux64.tar.gz under
  // /download/v0.34.0/, with the executable at the archive's top level.
  const std::string name = "geckodriver-" + tag + (driver_platform().windows ? "-win64.zip" : "-linux64.tar.gz");
  const std::string path = "/download/" + tag + "/" + name;
  const auto item = file_item(geckodriver_file(), exe_bytes);
  server.route_bytes(path, driver_platform().windows ? make_zip({item}) : make_tar_gz({item}));
  nlohmann::json doc = {
      {"tag_name", tag},
      {"assets", {{{"name", name}, {"browser_download_url", server.origin() + path}}}},
  };
  server.route_text("/repos/mozilla/geckodriver/releases/latest", doc.dump());
}

std::vector<std::string> DriverFixture::request_lines() const {
  std::vector<std::string> out;
  for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
  return out;
}

}  // namespace ostrel::test
