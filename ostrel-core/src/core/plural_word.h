// The Russian plural rule: which of three word forms goes with a count.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostrel::core {

// `one` for 1, 21, 101…; `few` for 2–4, 22–24…; `many` for 0, 5–20, 25–30, 111–114…
std::string_view plural_word(uint64_t count, std::string_view one, std::string_view few, std::string_view many);

}  // namespace ostrel::core
