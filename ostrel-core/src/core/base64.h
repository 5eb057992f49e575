// Base64 with the standard alphabet and "=" padding (RFC 4648).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::core {

// Encodes the bytes in one line.
std::string base64_encode(std::string_view bytes);

// Encodes the bytes in lines of `line_length` characters (a multiple of 4), each followed by
// CRLF, the last one included, as MIME bodies want them. Appends to `out`.
void append_base64_lines(std::string& out, std::string_view bytes, size_t line_length = 76);

// Strict decoding: no white space, padding required; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace ostrel::core
