/*
 * Converts between UTF-8 text and filesystem paths through char8_t strings, so non-ASCII names
 * keep their characters.
 */
#include "core/fs_path.h"

namespace ostrel::core {

std::filesystem::path path_from_utf8(std::string_view text) {
  const std::u8string u8(reinterpret_cast<const char8_t*>(text.data()), text.size());
  return std::filesystem::path(u8);
}

std::string path_to_utf8(const std::filesystem::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

}  // namespace ostrel::core
