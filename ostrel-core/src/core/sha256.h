// SHA-256 of a byte string (libsodium).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace ostrel::core
