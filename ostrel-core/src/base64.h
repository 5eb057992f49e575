// Base64 with the standard alphabet and "=" padding (RFC 4648).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::core {

std::string base64_encode(std::string_view bytes);

// Strict decoding: no white space, padding required; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace ostrel::core
