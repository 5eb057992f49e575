#include "ui/rules/web_link.h"

#include <cctype>

namespace ostrel::gui::ui {
namespace {

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool is_web_link(std::string_view text) {
  for (const unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  size_t scheme = 0;
  if (starts_with_ascii_ci(text, "https://")) scheme = 8;
  else if (starts_with_ascii_ci(text, "http://")) scheme = 7;
  else return false;
  const std::string_view rest = text.substr(scheme);
  return !rest.empty() && rest.front() != '/';
}

}  // namespace ostrel::gui::ui
