// Sizes in messages: "256 МиБ", "1 ГиБ", or plain bytes when not a whole number of units.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::core {

std::string byte_size_text(uint64_t bytes);

}  // namespace ostrel::core
