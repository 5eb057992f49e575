// How deeply JSON text nests, found without parsing it: one pass, no recursion.
#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel::core {

// The deepest nesting of arrays and objects in `text`; brackets inside strings do not count.
// Text that is not JSON gives a number too: only a parser decides whether it is JSON.
size_t json_nesting_depth(std::string_view text);

}  // namespace ostrel::core
