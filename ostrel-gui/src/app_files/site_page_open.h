// Opening pages of the product site with the system's default handler.
#pragma once

#include <string_view>

#include "core/result.h"
#include "os/shell.h"

namespace ostrel::gui::app_files {

// Open the help and recommendations pages of the site; the error's display text is
// kHelpOpenFailed or kRecommendationsOpenFailed with the cause.
core::Status open_help_site(std::string_view server_url, os::Shell& shell);
core::Status open_recommendations(std::string_view server_url, os::Shell& shell);

}  // namespace ostrel::gui::app_files
