/*
 * Hashes the bytes with libsodium's SHA-256 and returns the 32-byte digest as 64 lowercase hex
 * characters.
 */
#include "core/sha256.h"

#include <sodium.h>

namespace ostrel::core {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(sizeof digest * 2);
  for (unsigned char b : digest) {
    // High nibble first, so byte 0x3a becomes "3a".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

}  // namespace ostrel::core
