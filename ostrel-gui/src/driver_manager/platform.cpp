/*
 * Matches geckodriver release asset names to a platform by substring and suffix tests alone.
 */
#include "driver_manager/platform.h"

namespace ostrel::gui::driver_manager {
namespace {

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool geckodriver_asset_matches(std::string_view name, const DriverPlatform& platform) {
  if (contains(name, "asc")) return false;  // signature files
  if (!ends_with(name, ".zip") && !ends_with(name, ".tar.gz")) return false;
  // 'linux64' or 'win64' anywhere in the name matches. On Windows, a 'windows' name also matches
  // unless it names aarch64.
  if (contains(name, platform.cft_platform)) return true;
  return platform.windows && contains(name, "windows") && !contains(name, "aarch64");
}

}  // namespace ostrel::gui::driver_manager
