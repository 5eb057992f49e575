/*
 * Builds site addresses by cutting server_url to its root and appending fixed paths.
 */
#include "app_files/site_pages.h"

namespace ostrel::gui::app_files {

std::string site_base(std::string_view server_url) {
  std::string_view root = server_url.substr(0, server_url.find("/api/"));
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  return std::string(root);
}

std::string help_page_url(std::string_view server_url) { return site_base(server_url) + "/help"; }
std::string recommendations_page_url(std::string_view server_url) { return site_base(server_url) + "/recommendations"; }
std::string version_document_url(std::string_view server_url) { return site_base(server_url) + "/api/version.json"; }
std::string selectors_file_url(std::string_view server_url) { return site_base(server_url) + "/api/selectors.json"; }

}  // namespace ostrel::gui::app_files
