#include "core/fs_path.h"

#include "core/utf8.h"

namespace ostrel::core {

#ifdef _WIN32
// Windows names are UTF-16 that need not be well-formed: a lone surrogate is kept as its
// three-byte form (WTF-8), which is not valid UTF-8, as a name's stray bytes are on POSIX.
// Neither direction throws (std::filesystem's own conversions do on such names).
namespace {

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 == 0xED && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      if ((b1 & 0xE0) == 0xA0 && (b2 & 0xC0) == 0x80) {
        wide.push_back(static_cast<wchar_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
        i += 3;
        continue;
      }
    }
    char32_t cp = decode_next(text, i);  // other ill-formed bytes become U+FFFD
    if (cp >= 0x10000) {
      cp -= 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(cp));
    }
  }
  return std::filesystem::path(std::move(wide));
}

std::string path_to_utf8(const std::filesystem::path& p) {
  const std::wstring& wide = p.native();
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    if (is_surrogate(cp)) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      append_utf8(out, cp);
    }
  }
  return out;
}
#else
std::filesystem::path path_from_utf8(std::string_view text) {
  const std::u8string u8(reinterpret_cast<const char8_t*>(text.data()), text.size());
  return std::filesystem::path(u8);
}

std::string path_to_utf8(const std::filesystem::path& p) {
  const std::u8string u8 = p.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}
#endif

}  // namespace ostrel::core
