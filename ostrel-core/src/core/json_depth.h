// How deeply JSON text nests, found without parsing it: one pass, no recursion; and the bounds
// a JSON text from outside is held to before any parser sees it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// The deepest nesting of arrays and objects in `text`; brackets inside strings do not count.
// Text that is not JSON gives a number too: only a parser decides whether it is JSON.
size_t json_nesting_depth(std::string_view text);

struct JsonBounds {
  size_t max_bytes = 0;
  size_t max_depth = 0;
};

// "больше 8 МиБ": why a text longer than `max_bytes` is refused, also one whose download was
// stopped at that bound.
std::string json_too_large_text(size_t max_bytes);

// Fails when the text is longer than the bound ("больше 8 МиБ") or nests deeper than it
// ("вложенность больше 32 уровней"); the caller lays its own words over the reason.
Status check_json_bounds(std::string_view text, JsonBounds bounds);

}  // namespace ostrel::core
