// The attachment list of the compose card.
#pragma once

#include <filesystem>
#include <vector>

namespace ostrel::gui::ui::rules {

// Appends each picked path not already listed (exact path equality), in the order given.
void add_attachments(std::vector<std::filesystem::path>& list, const std::vector<std::filesystem::path>& picked);

}  // namespace ostrel::gui::ui::rules
