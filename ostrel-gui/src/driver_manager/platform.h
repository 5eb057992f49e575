// Names that depend on the platform the drivers are for.
#pragma once

#include <string_view>

namespace ostrel::gui::driver_manager {

struct DriverPlatform {
  const char* chromedriver_exe;
  const char* geckodriver_exe;
  // Chrome for Testing platform name, also in the archive's name.
  const char* cft_platform;
  bool windows;

  static constexpr DriverPlatform windows64() { return {"chromedriver.exe", "geckodriver.exe", "win64", true}; }
  static constexpr DriverPlatform linux64() { return {"chromedriver", "geckodriver", "linux64", false}; }
  static constexpr DriverPlatform current() {
#ifdef _WIN32
    return windows64();
#else
    return linux64();
#endif
  }
};

// Whether a geckodriver release asset of this name is the archive for the platform.
bool geckodriver_asset_matches(std::string_view name, const DriverPlatform& platform = DriverPlatform::current());

}  // namespace ostrel::gui::driver_manager
