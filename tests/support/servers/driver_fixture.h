// A local stand-in for the driver download services (Chrome for Testing and the GitHub
// releases API) over HTTPS, with a data folder and a scripted installed Chrome.
#pragma once

#include <optional>
#include <string>

#include "driver_manager/dependencies.h"
#include "driver_manager/platform.h"
#include "net/http_client.h"
#include "os/installed_chrome.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/fixture_server.h"

namespace ostrel::test {

class ScriptedChrome final : public gui::os::ChromeVersionSource {
 public:
  std::optional<std::string> installed_version() override { return version; }
  std::optional<std::string> version;
};

// The executables that the fake services hand out.
std::string real_chromedriver_bytes();  // Debian's chromedriver; on Windows the stand-in playing it
std::string fake_driver_bytes();        // our stand-in, padded past the damaged-size limit

// The names of this platform's driver builds: "linux64"/"win64", "chromedriver(.exe)", …
const gui::driver_manager::DriverPlatform& driver_platform();
std::string chromedriver_file();  // the executable's file name
std::string geckodriver_file();

class DriverFixture {
 public:
  // `sleep_divisor` scales the product's pauses (0: no sleeping at all).
  explicit DriverFixture(int sleep_divisor = 10);

  FixtureServer server;
  TempDir data;
  ScriptedChrome chrome;
  FastPacing pacing;

  gui::driver_manager::DriverDependencies env();
  gui::net::HttpClient client();
  std::filesystem::path drivers() const { return data / "drivers"; }

  static std::string build_path(const std::string& version);
  // The exact build of a version: answers HEAD and GET with a ZIP holding the executable.
  void serve_chromedriver_build(const std::string& version, const std::string& exe_bytes);
  // The Stable channel JSON naming `version`, its asset for this platform at `zip_path`
  // (absolute path on this server) serving a ZIP with the executable.
  void serve_stable(const std::string& version, const std::string& zip_path, const std::string& exe_bytes);
  void serve_latest_release(const std::string& major, const std::string& body, int status = 200);
  // The latest geckodriver release with one asset holding the executable: linux64 .tar.gz,
  // on Windows win64 .zip (as Mozilla packs them).
  void serve_geckodriver_release(const std::string& tag, const std::string& exe_bytes);

  // Requests the services received, as "METHOD path".
  std::vector<std::string> request_lines() const;
};

}  // namespace ostrel::test
