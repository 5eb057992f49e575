/*
 * Finds the nesting depth in one scan that skips string contents; check_json_bounds applies the
 * size bound before the depth bound.
 */
#include "core/json_depth.h"

#include <fmt/format.h>

#include "core/byte_size_text.h"

namespace ostrel::core {

size_t json_nesting_depth(std::string_view text) {
  size_t depth = 0;
  size_t deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Example: in "a\"]" the skipped quote keeps the string open, so the ] after it is not
      // counted.
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        // An unmatched closer leaves depth at zero instead of wrapping: "]]{" gives 1.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::string json_too_large_text(size_t max_bytes) { return fmt::format("больше {}", byte_size_text(max_bytes)); }

Status check_json_bounds(std::string_view text, JsonBounds bounds) {
  // The size check comes first, so the depth scan never runs over text longer than max_bytes.
  if (text.size() > bounds.max_bytes) return make_error(json_too_large_text(bounds.max_bytes));
  if (json_nesting_depth(text) > bounds.max_depth) {
    return make_error(fmt::format("вложенность больше {} уровней", bounds.max_depth));
  }
  return {};
}

}  // namespace ostrel::core
