/*
 * UTF-8 handling built on one decoder, decode_one, which checks a sequence against the well-formed
 * byte ranges and, on failure, tells how many bytes to skip. decode_next and decode_utf8 (and
 * through it to_utf8_lossy) replace each ill-formed prefix with U+FFFD, while is_valid_utf8 stops
 * at the first one. put_utf8 is the encoder behind append_utf8 and encode_utf8.
 */
#include "core/utf8.h"

namespace ostrel::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one scalar value at `i`; returns the number of bytes it took, or 0 for an ill-formed
// sequence (in which case `bad_len` is the maximal ill-formed prefix to skip, at least 1).
size_t decode_one(std::string_view s, size_t i, char32_t& cp, size_t& bad_len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  bad_len = 1;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t need;
  char32_t min;
  unsigned char lo = 0x80, hi = 0xBF;
  // Lead bytes C0 and C1 are left out because they could only start overlong two-byte forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    min = 0x800;
    // After E0 the second byte must be A0 or more, which rules out overlong three-byte forms.
    // After ED it must be 9F or less, which rules out the surrogates.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    min = 0x10000;
    // After F0 the second byte must be 90 or more, which rules out overlongs. After F4 it may be
    // at most 8F, so nothing above U+10FFFF decodes.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    // When the text ends inside a sequence, bad_len covers the lead byte and the continuation
    // bytes already accepted.
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char l = (k == 1) ? lo : 0x80;
    const unsigned char h = (k == 1) ? hi : 0xBF;
    if (b < l || b > h) return 0;
    cp = (cp << 6) | (b & 0x3F);
    // bad_len grows with each accepted byte. For E2 82 41 it is 2 when 41 fails, so decode_next
    // skips E2 82 and reads 41 as its own character.
    bad_len = k + 1;
  }
  (void)min;
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    size_t bad;
    const size_t n = decode_one(bytes, i, cp, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t decode_next(std::string_view bytes, size_t& i) {
  char32_t cp;
  size_t bad;
  const size_t n = decode_one(bytes, i, cp, bad);
  if (n == 0) {
    i += bad;
    return kReplacement;
  }
  i += n;
  return cp;
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp;
    size_t bad;
    const size_t n = decode_one(bytes, i, cp, bad);
    if (n == 0) {
      out.push_back(kReplacement);
      i += bad;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

char* put_utf8(char* out, char32_t cp) {
  // Surrogates and values past U+10FFFF are written as U+FFFD rather than as bytes that would not
  // decode.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(put_utf8(bytes, cp) - bytes));
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) append_utf8(out, cp);
  return out;
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return encode_utf8(decode_utf8(bytes));
}

size_t utf8_length(std::string_view text) {
  size_t n = 0;
  for (char c : text) {
    // Counts the bytes that are not continuation bytes (10xxxxxx); this gives one per character
    // only in well-formed text.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string first_chars(std::string_view text, size_t count) {
  size_t i = 0;
  // Each decode_next step passes one whole character or one ill-formed prefix, so the cut falls
  // between them.
  for (size_t n = 0; n < count && i < text.size(); ++n) decode_next(text, i);
  return std::string(text.substr(0, i));
}

}  // namespace ostrel::core
