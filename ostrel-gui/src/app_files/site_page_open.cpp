/*
 * Opens the help and recommendations pages through os::Shell; a success passes through unchanged,
 * while a failure is wrapped in the page's text pattern with the cause's display text filled in.
 */
#include "app_files/site_page_open.h"

#include <fmt/format.h>

#include "app_files/app_file_texts.h"
#include "app_files/site_pages.h"

namespace ostrel::gui::app_files {
namespace {

// The cause's text is taken before the error is moved into context(); fmt::runtime lets the
// non-literal pattern be formatted.
core::Status opened_or(core::Status opened, const char* pattern) {
  if (opened) return opened;
  const std::string cause = opened.error().display();
  return std::move(opened).error().context(fmt::format(fmt::runtime(pattern), cause));
}

}  // namespace

core::Status open_help_site(std::string_view server_url, os::Shell& shell) {
  return opened_or(shell.open(help_page_url(server_url)), kHelpOpenFailed);
}

core::Status open_recommendations(std::string_view server_url, os::Shell& shell) {
  return opened_or(shell.open(recommendations_page_url(server_url)), kRecommendationsOpenFailed);
}

}  // namespace ostrel::gui::app_files
