#include "app/run_inputs.h"

#include "core/unicode_text.h"

namespace ostrel::gui::app {

std::string run_stamp(core::SystemTime at) { return core::format_local_time(at, "%d_%m_%Y_%H_%M_"); }

std::optional<std::string> run_proxy(bool enabled, const std::string& text) {
  if (!enabled) return std::nullopt;
  std::string trimmed = core::trim_unicode(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<std::filesystem::path> browser_profile_dir(const core::AppConfig& config,
                                                         const std::filesystem::path& data_dir, bool use_chrome) {
  if (!config.persistent_browser_profile) return std::nullopt;
  return data_dir / "BrowserProfile" / (use_chrome ? "Chrome" : "Firefox");
}

}  // namespace ostrel::gui::app
