/*
 * Chooses a word form from the count's last two digits: endings 11–14 take `many`, otherwise the
 * last digit decides (122 gives few, 112 gives many).
 */
#include "core/plural_word.h"

namespace ostrel::core {

std::string_view plural_word(uint64_t count, std::string_view one, std::string_view few, std::string_view many) {
  const uint64_t tens = count % 100;
  if (tens >= 11 && tens <= 14) return many;
  switch (count % 10) {
    case 1:
      return one;
    case 2:
    case 3:
    case 4:
      return few;
    default:
      return many;
  }
}

}  // namespace ostrel::core
