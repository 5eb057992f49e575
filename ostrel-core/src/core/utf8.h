// UTF-8 validation, decoding and encoding.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes well-formed UTF-8; each ill-formed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view bytes);

// Encodes scalar values; surrogates and values above U+10FFFF become U+FFFD.
std::string encode_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t cp);
// Writes one scalar value (as encode_utf8 does) at `out`, which has room for 4 bytes; the byte
// after it.
char* put_utf8(char* out, char32_t cp);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Decodes the scalar value at byte offset `i` and advances `i` past it (U+FFFD for an
// ill-formed sequence, skipping its maximal ill-formed prefix).
char32_t decode_next(std::string_view bytes, size_t& i);

// Number of scalar values in well-formed UTF-8.
size_t utf8_length(std::string_view text);

// The first `count` characters of UTF-8 text (never cut inside a character).
std::string first_chars(std::string_view text, size_t count);

}  // namespace ostrel::core
