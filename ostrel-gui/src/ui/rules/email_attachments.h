// The attachment list of the compose card.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::gui::ui::rules {

// Appends each picked path not already listed (exact path equality), in the order given.
void add_attachments(std::vector<std::filesystem::path>& list, const std::vector<std::filesystem::path>& picked);

// The chip text: the file name, or the whole path when it has no file name or the name is not
// valid UTF-8.
std::string attachment_label(const std::filesystem::path& path);

}  // namespace ostrel::gui::ui::rules
