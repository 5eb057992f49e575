/*
 * Encodes bytes as standard Base64, either in one line or appended as CRLF-ended lines, and
 * decodes it strictly. Both encoders share encode_into, which writes into space sized beforehand
 * from encoded_size. The decoder looks characters up in kReverse, a table built at compile time
 * from the same alphabet, and rejects any text that has more than one reading.
 */
#include "core/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ostrel::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes whole groups of three bytes and a padded tail into `out`, which must have room.
char* encode_into(char* out, const unsigned char* in, size_t n) {
  size_t i = 0;
  // Each group of three bytes is packed into 24 bits and sent out as four 6-bit indices, e.g.
  // "Man" (0x4D, 0x61, 0x6E) gives 0x4D616E, indices 19, 22, 5, 46, "TWFu".
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three and "=", so the
  // output length is always a multiple of four.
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

// Four characters for each started group of three, e.g. 4 bytes -> (4 + 2) / 3 * 4 = 8.
size_t encoded_size(size_t n) { return (n + 2) / 3 * 4; }

constexpr std::array<int8_t, 256> make_reverse() {
  std::array<int8_t, 256> r{};
  // -1 marks each byte outside the alphabet, '=' included; the decoder handles padding before it
  // looks a character up.
  for (auto& v : r) v = -1;
  for (int i = 0; i < 64; ++i) r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return r;
}
constexpr std::array<int8_t, 256> kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out(encoded_size(bytes.size()), '\0');
  encode_into(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

void append_base64_lines(std::string& out, std::string_view bytes, size_t line_length) {
  // The length is raised to 4 and then rounded down to whole groups, e.g. 76 -> 57 input bytes per
  // line, 10 -> 6 bytes (8 characters).
  if (line_length < 4) line_length = 4;
  const size_t in_per_line = line_length / 4 * 3;
  const size_t lines = (bytes.size() + in_per_line - 1) / in_per_line;
  const size_t start = out.size();
  // Every line but the last takes a multiple of three bytes, so the lines' encodings add up to
  // encoded_size of the whole, plus CRLF per line; empty input adds nothing.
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

std::optional<std::string> base64_decode(std::string_view text) {
  // A length that is not a multiple of four fails at once; empty text decodes to an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' counts as padding only in the third or fourth place of the last group; anywhere else
      // it fails the table lookup.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = kReverse[static_cast<unsigned char>(c)];
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    // Bits below the padding must be zero, so each text has one decoding.
    if (pad == 1 && (n & 0xFF) != 0) return std::nullopt;
    if (pad == 2 && (n & 0xFFFF) != 0) return std::nullopt;
    // Padding of one yields two bytes and padding of two yields one byte.
    out += static_cast<char>((n >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace ostrel::core
