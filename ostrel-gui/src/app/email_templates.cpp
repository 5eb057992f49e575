/*
 * Lists the saved e-mail templates by scanning the EmailTemplates folder of the data directory for
 * .json entries and returning their stems as sorted names.
 */
#include "app/email_templates.h"

#include <algorithm>
#include <system_error>

#include "fs_path.h"
#include "utf8.h"

namespace ostrel::gui {

std::filesystem::path email_templates_dir(const std::filesystem::path& data_dir) {
  return data_dir / "EmailTemplates";
}

std::vector<std::string> list_email_templates(const std::filesystem::path& data_dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads throw nothing; a missing or unreadable folder yields an empty list.
  std::filesystem::directory_iterator it(email_templates_dir(data_dir), ec);
  if (ec) return names;
  // An error while stepping through the folder ends the scan, keeping the names gathered so far.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::filesystem::path& path = it->path();
    // The comparison is exact, so "a.JSON" is skipped.
    if (path.extension() != ".json") continue;
    const std::string stem = core::path_to_utf8(path.stem());
    if (stem.empty() || !core::is_valid_utf8(stem)) continue;
    names.push_back(stem);
  }
  // The sort is by raw bytes, so "Zeta" comes before "alpha".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ostrel::gui
