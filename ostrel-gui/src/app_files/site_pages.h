// Addresses on the product site, all reached from the server_url setting.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::app_files {

// The text before the first "/api/" (all of it when there is none), trailing "/" removed;
// may be empty.
std::string site_base(std::string_view server_url);

std::string help_page_url(std::string_view server_url);             // {root}/help
std::string recommendations_page_url(std::string_view server_url);  // {root}/recommendations
std::string version_document_url(std::string_view server_url);      // {root}/api/version.json
std::string selectors_file_url(std::string_view server_url);        // {root}/api/selectors.json

}  // namespace ostrel::gui::app_files
