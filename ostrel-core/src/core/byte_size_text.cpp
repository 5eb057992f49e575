/*
 * Formats a byte count with the largest binary unit that divides it exactly, e.g. 3145728 -> "3
 * МиБ", 1536 -> "1536 байт", 0 -> "0 байт".
 */
#include "core/byte_size_text.h"

#include <fmt/format.h>

namespace ostrel::core {

std::string byte_size_text(uint64_t bytes) {
  constexpr uint64_t kKiB = 1024, kMiB = kKiB << 10, kGiB = kMiB << 10;
  if (bytes >= kGiB && bytes % kGiB == 0) return fmt::format("{} ГиБ", bytes / kGiB);
  if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} МиБ", bytes / kMiB);
  if (bytes >= kKiB && bytes % kKiB == 0) return fmt::format("{} КиБ", bytes / kKiB);
  return fmt::format("{} байт", bytes);
}

}  // namespace ostrel::core
