#include "ui/rules/web_link.h"

#include "core/ascii.h"

namespace ostrel::gui::ui {

bool is_web_link(std::string_view text) {
  for (const unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  size_t scheme = 0;
  if (core::ascii_istarts_with(text, "https://"))
    scheme = 8;
  else if (core::ascii_istarts_with(text, "http://"))
    scheme = 7;
  else
    return false;
  const std::string_view rest = text.substr(scheme);
  return !rest.empty() && rest.front() != '/';
}

}  // namespace ostrel::gui::ui
