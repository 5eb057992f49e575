// Opening the browser session of a run: the capability set of the chosen browser, and for
// Chrome one driver replacement and retry when chromedriver does not match the browser.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/run_dependencies.h"
#include "automation/run_params.h"
#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

using SessionPtr = std::unique_ptr<WebDriverSession>;

// How an entry point words the opening of its session.
struct SessionTexts {
  // Journalled after the capability set is built, before the session is opened.
  std::optional<std::string> before_open;
  // The failure of a Chrome session: "{}" the details, then the driver log path.
  std::string chrome_failure;
};

// The texts of the broadcast and of the Avito run.
SessionTexts broadcast_session_texts();
SessionTexts avito_session_texts();

// Builds the capability set of the chosen browser and opens its session.
core::Result<SessionPtr> build_webdriver(const std::string& webdriver_url, bool use_firefox,
                                         const std::optional<std::filesystem::path>& profile_dir,
                                         const std::optional<std::string>& proxy,
                                         const std::filesystem::path& data_folder, JournalSink& journal,
                                         const SessionTexts& texts, const RunDependencies& env = {});

// Opens a Chrome session; on a version mismatch with a local driver replaces chromedriver
// and tries once more. The error text is the details of the Chrome failure text.
core::Result<SessionPtr> new_chrome_session_with_autoupdate(const std::string& webdriver_url,
                                                            const Json& chrome_capabilities,
                                                            const std::filesystem::path& data_folder,
                                                            JournalSink& journal, const RunDependencies& env = {});

// Whether a failed Chrome session's error text tells of a chromedriver that does not match
// the browser (the address must also be local for a replacement).
bool is_version_mismatch_text(std::string_view error_text);

// The browser version after "Current browser version is ", if the text names one.
std::optional<std::string> browser_version_from_error(std::string_view error_text);

}  // namespace ostrel::gui::automation
