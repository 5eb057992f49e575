/*
 * Turns a path into a short display label. prefix_end skips a drive or a two-part server prefix.
 * last_component walks the remaining separator-split parts and keeps the last one that is neither
 * empty nor ".". short_path_label falls back to the full text when there is no such part, when it
 * is "..", or when it is not valid UTF-8.
 */
#include "ui/rules/short_path_label.h"

#include <optional>

#include "core/ascii.h"
#include "core/utf8.h"

namespace ostrel::gui::ui::rules {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Skips a Windows prefix: "C:" or "\\server\share".
size_t prefix_end(std::string_view path) {
  // "C:\dir" gives 2, so "C:" alone leaves nothing to split and the whole path is shown.
  if (path.size() >= 2 && core::is_ascii_letter(path[0]) && path[1] == ':') return 2;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    size_t i = 2;
    // The two parts are the server and then the share. For \\srv\docs\a.txt, i stops at 10, on the
    // separator after "docs".
    for (int part = 0; part < 2; ++part) {
      while (i < path.size() && is_separator(path[i])) ++i;
      while (i < path.size() && !is_separator(path[i])) ++i;
    }
    return i;
  }
  return 0;
}

std::optional<std::string_view> last_component(std::string_view path) {
  std::string_view rest = path.substr(prefix_end(path));
  std::optional<std::string_view> last;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    const size_t start = i;
    while (i < rest.size() && !is_separator(rest[i])) ++i;
    const std::string_view part = rest.substr(start, i - start);
    // Empty parts come from a run of trailing separators, and "." parts are skipped, so "a/b/."
    // still shows "b".
    if (part.empty() || part == ".") continue;
    last = part;
  }
  if (last && *last == "..") return std::nullopt;
  return last;
}

}  // namespace

std::string short_path_label(std::string_view path) {
  const auto last = last_component(path);
  if (!last || !core::is_valid_utf8(*last)) return std::string(path);
  return std::string(*last);
}

}  // namespace ostrel::gui::ui::rules
