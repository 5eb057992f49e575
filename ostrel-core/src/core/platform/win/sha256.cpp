// SHA-256 through Windows' own CNG (bcrypt): no libsodium on Windows.
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>

#include "core/sha256.h"

namespace ostrel::core {

// The result is the 64-character lower-case hex digest, or an empty string when any CNG call
// fails.
std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  BCRYPT_ALG_HANDLE alg = nullptr;
  // CNG calls return an NTSTATUS, and success values are non-negative, so ">= 0" tests for
  // success; once ok is false, every later step is skipped.
  bool ok = BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0;
  if (ok) {
    // One call per 1 GiB piece: the length is a ULONG.
    BCRYPT_HASH_HANDLE hash = nullptr;
    ok = BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    // Empty input skips the loop and finishes with the digest of no bytes.
    for (size_t at = 0; ok && at < bytes.size();) {
      const ULONG n = static_cast<ULONG>(std::min<size_t>(bytes.size() - at, size_t{1} << 30));
      ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + at)), n, 0) >= 0;
      at += n;
    }
    ok = ok && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(alg, 0);
  }
  if (!ok) return {};
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  // Each byte becomes two hex digits, high half first: 0xA5 gives "a5".
  for (unsigned char b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

}  // namespace ostrel::core
