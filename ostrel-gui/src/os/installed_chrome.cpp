/*
 * Pulls the first version number out of free text and hands out one shared SystemChromeVersion for
 * callers that need the installed version.
 */
#include "os/installed_chrome.h"

namespace ostrel::gui::os {

std::optional<std::string> first_version_token(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    const size_t start = i;
    while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    const std::string_view token = text.substr(start, i - start);
    bool digit = false;
    // A token passes only when it is not empty, holds a digit and has nothing but digits and dots:
    // "1.2.3" passes, "..." has no digit and "v1.2" has a letter, so both are skipped.
    bool only = !token.empty();
    for (char c : token) {
      if (c >= '0' && c <= '9')
        digit = true;
      else if (c != '.')
        only = false;
    }
    if (only && digit) return std::string(token);
  }
  return std::nullopt;
}

ChromeVersionSource& system_chrome_version() {
  // Built once on first call; every caller gets the same object.
  static SystemChromeVersion source;
  return source;
}

}  // namespace ostrel::gui::os
