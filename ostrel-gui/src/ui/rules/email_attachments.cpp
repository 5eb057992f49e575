#include "ui/rules/email_attachments.h"

#include <algorithm>

#include "core/fs_path.h"
#include "core/utf8.h"

namespace ostrel::gui::ui::rules {

void add_attachments(std::vector<std::filesystem::path>& list, const std::vector<std::filesystem::path>& picked) {
  for (const auto& path : picked)
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

std::string attachment_label(const std::filesystem::path& path) {
  const std::string name = core::path_to_utf8(path.filename());
  if (name.empty() || !core::is_valid_utf8(name)) return core::path_to_utf8(path);
  return name;
}

}  // namespace ostrel::gui::ui::rules
