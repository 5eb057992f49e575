// The saved e-mail templates of the folder EmailTemplates in the data folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::gui {

// data_dir/EmailTemplates
std::filesystem::path email_templates_dir(const std::filesystem::path& data_dir);

// The names of the saved templates: the stems of the entries ending in ".json" (lower case)
// whose stem is UTF-8, sorted by their bytes. Empty when the folder cannot be read.
std::vector<std::string> list_email_templates(const std::filesystem::path& data_dir);

}  // namespace ostrel::gui
