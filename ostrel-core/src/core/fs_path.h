// UTF-8 text <-> filesystem paths. On Windows the conversion goes through wide strings,
// so Cyrillic names survive (path::string() would use the ANSI code page).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::core {

std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& p);

// The path as shown in messages ("{}" placeholders of error texts).
inline std::string path_display(const std::filesystem::path& p) { return path_to_utf8(p); }

}  // namespace ostrel::core
