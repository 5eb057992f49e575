/*
 * Reads process environment variables, treating text that is not valid UTF-8 the same as an unset
 * variable.
 */
#include "app/environment.h"

#include <cstdlib>

#include "core/utf8.h"

namespace ostrel::gui::app {

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
  // The view is copied into a std::string to get the terminating NUL that getenv needs.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!core::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace ostrel::gui::app
