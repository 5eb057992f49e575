/*
 * Derives the per-run values a launcher needs from the settings, the clock and the proxy switch.
 * Each function depends only on its arguments and the clock text they are given.
 */
#include "app/run_inputs.h"

#include "core/unicode_text.h"

namespace ostrel::gui::app {

// Day, month, year, hour and minute, each followed by an underscore. free_run_stamp can then
// append a count and a further underscore directly.
std::string run_stamp(core::SystemTime at) { return core::format_local_time(at, "%d_%m_%Y_%H_%M_"); }

// Leading and trailing whitespace is dropped. For example "  host:80 " becomes "host:80", and text
// of only spaces gives no proxy at all.
std::optional<std::string> run_proxy(bool enabled, const std::string& text) {
  if (!enabled) return std::nullopt;
  std::string trimmed = core::trim_unicode(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<std::filesystem::path> browser_profile_dir(const core::AppConfig& config,
                                                         const std::filesystem::path& data_dir, bool use_chrome) {
  // With the persistent profile off, the caller gets no folder, and the browser is left to its own
  // fresh profile.
  if (!config.persistent_browser_profile) return std::nullopt;
  return data_dir / "BrowserProfile" / (use_chrome ? "Chrome" : "Firefox");
}

// Only RunKind::Email picks the email_* limits and pauses. Every other kind takes the messenger
// fields. The window fields are copied from the same settings for both.
core::GateSettings run_gate_settings(const core::AppConfig& config, core::RunKind kind, std::uint32_t sent_today,
                                     bool random_pause) {
  const bool email = kind == core::RunKind::Email;
  return {.window_enabled = config.window_enabled,
          .window_from = config.window_from,
          .window_to = config.window_to,
          .daily_limit = email ? config.email_daily_limit : config.daily_limit,
          .sent_today = sent_today,
          .random_pause = random_pause,
          .pause_min_secs = email ? config.email_pause_min : config.pause_min,
          .pause_max_secs = email ? config.email_pause_max : config.pause_max,
          .batch_size = email ? config.email_batch_size : config.batch_size,
          .batch_pause_secs = email ? config.email_batch_pause_secs : config.batch_pause_secs};
}

}  // namespace ostrel::gui::app
