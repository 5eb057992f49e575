// Base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::core {

// Encodes the bytes in one line.
std::string base64_encode(std::string_view bytes);

// Encodes the bytes in lines of `line_length` characters (a multiple of 4), each followed by
// CRLF, the last one included, as MIME bodies want them. Appends to `out`.
void append_base64_lines(std::string& out, std::string_view bytes, size_t line_length = 76);

}  // namespace ostrel::core
