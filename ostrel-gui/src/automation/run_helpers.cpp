#include "automation/run_helpers.h"

#include <fmt/format.h>

#include "file_io.h"
#include "unicode_text.h"

namespace ostrel::gui {

core::Status append_line(const std::filesystem::path& file, std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  return core::append_file(file, bytes);
}

bool is_username(std::string_view recipient) {
  const std::string t = core::trim_unicode(recipient);
  if (!t.empty() && t.front() == '@') return true;
  for (const char c : t)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

bool hour_in_send_window(int hour, std::uint32_t from, std::uint32_t to) {
  const auto h = static_cast<std::uint32_t>(hour);
  if (from == to) return true;
  if (from < to) return from <= h && h < to;
  return h >= from || h < to;
}

bool in_send_window(core::Pacer& pacing, std::uint32_t from, std::uint32_t to) {
  return hour_in_send_window(pacing.local_hour(), from, to);
}

std::string now_hms(core::Pacer& pacing) {
  const core::LocalTime t = pacing.local_now();
  return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

}  // namespace ostrel::gui
