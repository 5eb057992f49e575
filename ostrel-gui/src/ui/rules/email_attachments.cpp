/*
 * Merges picked files into the compose card's attachment list, skipping duplicates.
 */
#include "ui/rules/email_attachments.h"

#include <algorithm>

namespace ostrel::gui::ui::rules {

void add_attachments(std::vector<std::filesystem::path>& list, const std::vector<std::filesystem::path>& picked) {
  // Each path is checked against the growing list, so repeats within picked are also added only
  // once.
  for (const auto& path : picked)
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

}  // namespace ostrel::gui::ui::rules
