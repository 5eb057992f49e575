#include "automation/webdriver/command_fate.h"

#include <string_view>

#include "automation/webdriver/connection.h"

namespace ostrel::gui::automation {
namespace {

// W3C error codes with which the driver answers a command it did not carry out.
constexpr std::string_view kRefusals[] = {
    "no such element",  "stale element reference",   "element click intercepted", "element not interactable",
    "invalid argument", "invalid selector",          "invalid element state",     "no such window",
    "no such frame",    "invalid session id",        "unknown command",           "unknown method",
    "javascript error", "move target out of bounds",
};

// Texts of this client for requests it never sent.
constexpr std::string_view kNotSent[] = {
    "WebDriver: the session has ended",
    "WebDriver: the request holds text that is not valid UTF-8",
};

}  // namespace

bool may_have_acted(const core::Error& error) {
  const std::string_view cause = error.cause();
  for (const std::string_view code : kRefusals)
    if (cause.substr(0, code.size()) == code) return false;
  for (const std::string_view text : kNotSent)
    if (cause == text) return false;
  return cause.find(kStoppedBeforeSending) == std::string_view::npos;
}

}  // namespace ostrel::gui::automation
