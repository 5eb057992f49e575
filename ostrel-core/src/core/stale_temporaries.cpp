/*
 * Finds and deletes leftover temporary files in one folder: is_own_temporary_name recognises the
 * name pattern, and remove_stale_temporaries walks the folder's direct entries, keeping only
 * regular, non-link files with that name that were written before the cutoff.
 */
#include "core/stale_temporaries.h"

#include <system_error>

#include "core/ascii.h"
#include "core/fs_path.h"

namespace ostrel::core {
namespace {

constexpr std::string_view kMarker = ".tmp";

bool is_number(std::string_view s) { return !s.empty() && all_ascii_digits(s); }

}  // namespace

bool is_own_temporary_name(std::string_view file_name) {
  const size_t marker = file_name.rfind(kMarker);
  // The last ".tmp" is the one that counts, and one at position 0 leaves no target name, so
  // "a.tmp12_3" passes while ".tmp12_3" and "a.tmp12" fail.
  if (marker == std::string_view::npos || marker == 0) return false;
  const std::string_view tail = file_name.substr(marker + kMarker.size());
  const size_t sep = tail.find('_');
  if (sep == std::string_view::npos) return false;
  return is_number(tail.substr(0, sep)) && is_number(tail.substr(sep + 1));
}

size_t remove_stale_temporaries(const std::filesystem::path& folder, std::filesystem::file_time_type written_before) {
  size_t removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::filesystem::directory_entry& entry = *it;
    std::error_code entry_ec;
    // is_regular_file follows links, so the is_symlink test also leaves alone links that point at
    // regular files.
    if (!entry.is_regular_file(entry_ec) || entry.is_symlink(entry_ec)) continue;
    if (!is_own_temporary_name(path_to_utf8(entry.path().filename()))) continue;
    const auto written = entry.last_write_time(entry_ec);
    if (entry_ec || written >= written_before) continue;
    if (std::filesystem::remove(entry.path(), entry_ec) && !entry_ec) ++removed;
  }
  return removed;
}

}  // namespace ostrel::core
