#include "base64.h"

#include <algorithm>
#include <cstdint>

namespace ostrel::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes whole groups of three bytes and a padded tail into `out`, which must have room.
char* encode_into(char* out, const unsigned char* in, size_t n) {
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const uint32_t v = uint32_t{in[i]} << 16;
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (n - i == 2) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = '=';
  }
  return out;
}

size_t encoded_size(size_t n) { return (n + 2) / 3 * 4; }

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out(encoded_size(bytes.size()), '\0');
  encode_into(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

void append_base64_lines(std::string& out, std::string_view bytes, size_t line_length) {
  if (line_length < 4) line_length = 4;
  const size_t in_per_line = line_length / 4 * 3;
  const size_t lines = (bytes.size() + in_per_line - 1) / in_per_line;
  const size_t start = out.size();
  out.resize(start + encoded_size(bytes.size()) + 2 * lines);
  char* p = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t done = 0; done < bytes.size(); done += in_per_line) {
    const size_t n = std::min(in_per_line, bytes.size() - done);
    p = encode_into(p, in + done, n);
    *p++ = '\r';
    *p++ = '\n';
  }
}

}  // namespace ostrel::core
