/*
 * Turns received bytes into UTF-8 given a character set name, and charset_of_content_type pulls
 * such a name out of a Content-Type value. decode_to_utf8 lowers and trims the name, then handles
 * UTF-8 through to_utf8_lossy, UTF-16 with the local decode_utf16 and US-ASCII inline. Other names
 * are looked up in kLabels and handed to platform::decode_code_page, and an unlisted name is an
 * error.
 */
#include "core/text_charset.h"

#include "core/ascii.h"

#include <array>

#include <fmt/format.h>

#include "core/platform/code_page.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The single-byte sets accepted, by the names pages give them. Both systems decode each of
// them alike but for three bytes: windows-1253 0xAA, windows-1255 0xCA and koi8-u 0xAE/0xBE
// (ICU follows the standards, Windows has letters there).
struct Label {
  const char* label;
  platform::CodePage page;
};
// Several aliases share one target. Lookups compare exactly against these lower-case labels, which
// is why decode_to_utf8 lowers the name first.
constexpr std::array kLabels{
    Label{"windows-1250", {"windows-1250", 1250}},
    Label{"cp1250", {"windows-1250", 1250}},
    Label{"windows-1251", {"windows-1251", 1251}},
    Label{"cp1251", {"windows-1251", 1251}},
    Label{"x-cp1251", {"windows-1251", 1251}},
    Label{"windows-1252", {"windows-1252", 1252}},
    Label{"cp1252", {"windows-1252", 1252}},
    Label{"windows-1253", {"windows-1253", 1253}},
    Label{"windows-1254", {"windows-1254", 1254}},
    Label{"windows-1255", {"windows-1255", 1255}},
    Label{"windows-1256", {"windows-1256", 1256}},
    Label{"windows-1257", {"windows-1257", 1257}},
    Label{"windows-1258", {"windows-1258", 1258}},
    Label{"iso-8859-1", {"ISO-8859-1", 28591}},
    Label{"iso8859-1", {"ISO-8859-1", 28591}},
    Label{"latin1", {"ISO-8859-1", 28591}},
    Label{"iso-8859-2", {"ISO-8859-2", 28592}},
    Label{"iso-8859-4", {"ISO-8859-4", 28594}},
    Label{"iso-8859-5", {"ISO-8859-5", 28595}},
    Label{"iso8859-5", {"ISO-8859-5", 28595}},
    Label{"iso-8859-9", {"ISO-8859-9", 28599}},
    Label{"iso-8859-13", {"ISO-8859-13", 28603}},
    Label{"iso-8859-15", {"ISO-8859-15", 28605}},
    Label{"koi8-r", {"KOI8-R", 20866}},
    Label{"koi8", {"KOI8-R", 20866}},
    Label{"koi8-u", {"KOI8-U", 21866}},
    Label{"ibm866", {"IBM866", 866}},
    Label{"cp866", {"IBM866", 866}},
    Label{"866", {"IBM866", 866}},
};

// UTF-16 in the given byte order; an odd last byte and unpaired surrogates become U+FFFD.
std::string decode_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  // Each two-byte code unit gives at most three bytes of UTF-8, hence the 3/2 estimate.
  out.reserve(bytes.size() * 3 / 2);
  auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // A high surrogate joins only with a low one that is fully present (i + 3 within the bytes);
    // for D83D DE00, 0x10000 + (0x3D << 10) + 0x200 gives U+1F600. A lone half of either kind
    // becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  // The loop stops with one byte left only when the length is odd.
  if (i < bytes.size()) append_utf8(out, 0xFFFD);
  return out;
}

}  // namespace

std::string charset_of_content_type(std::string_view content_type) {
  size_t pos = content_type.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = content_type.substr(pos + 1);
    const size_t next = rest.find(';');
    std::string_view param = trim_spaces(rest.substr(0, next));
    const size_t eq = param.find('=');
    // Parameter names compare case-insensitively, and the first charset parameter wins.
    if (eq != std::string_view::npos && ascii_lower(trim_spaces(param.substr(0, eq))) == "charset") {
      std::string_view value = trim_spaces(param.substr(eq + 1));
      // Quotes are stripped only when both ends carry one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return ascii_lower(value);
    }
    // next is relative to the text after pos, so the next ';' sits at pos + 1 + next in the full
    // value.
    pos = next == std::string_view::npos ? std::string_view::npos : pos + 1 + next;
  }
  return {};
}

Result<std::string> decode_to_utf8(std::string_view bytes, std::string_view charset) {
  const std::string name = ascii_lower(trim_spaces(charset));
  // An absent charset is taken as UTF-8.
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8") return to_utf8_lossy(bytes);
  if (name == "utf-16le") return decode_utf16(bytes, false);
  if (name == "utf-16be") return decode_utf16(bytes, true);
  if (name == "utf-16") {
    // The byte order mark decides; without one, big-endian.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return decode_utf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return decode_utf16(bytes.substr(2), true);
    return decode_utf16(bytes, true);
  }
  if (name == "us-ascii" || name == "ascii") {
    std::string out;
    for (const char c : bytes)
      append_utf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c) : 0xFFFD);
    return out;
  }
  for (const Label& l : kLabels) {
    if (name == l.label) return platform::decode_code_page(bytes, l.page);
  }
  // The error names the lowered, trimmed form of the charset.
  return make_error(fmt::format("unknown character set {}", name));
}

}  // namespace ostrel::core
