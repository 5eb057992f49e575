#include "core/text_charset.h"

#include "core/ascii.h"

#include <unicode/ucnv.h>

#include <memory>

#include <fmt/format.h>

#include "core/utf8.h"

namespace ostrel::core {
namespace {

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::string charset_of_content_type(std::string_view content_type) {
  size_t pos = content_type.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = content_type.substr(pos + 1);
    const size_t next = rest.find(';');
    std::string_view param = trim_spaces(rest.substr(0, next));
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos && ascii_lower(trim_spaces(param.substr(0, eq))) == "charset") {
      std::string_view value = trim_spaces(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return ascii_lower(value);
    }
    pos = next == std::string_view::npos ? std::string_view::npos : pos + 1 + next;
  }
  return {};
}

Result<std::string> decode_to_utf8(std::string_view bytes, std::string_view charset) {
  const std::string name = ascii_lower(charset);
  if (name.empty() || name == "utf-8" || name == "utf8") return to_utf8_lossy(bytes);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !conv) return make_error(fmt::format("unknown character set {}", name));
  if (bytes.empty()) return std::string();

  // Through UTF-16, then into UTF-8; both steps substitute what they cannot map.
  std::u16string wide(bytes.size() * 2 + 16, u'\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return make_error(fmt::format("{}: {}", name, u_errorName(status)));
  wide.resize(static_cast<size_t>(n));

  std::unique_ptr<UConverter, ConverterCloser> utf8(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status) || !utf8) return make_error("UTF-8 converter unavailable");
  std::string out(wide.size() * 3 + 16, '\0');
  const int32_t m = ucnv_fromUChars(utf8.get(), out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                                    &status);
  if (U_FAILURE(status)) return make_error(fmt::format("{}: {}", name, u_errorName(status)));
  out.resize(static_cast<size_t>(m));
  return out;
}

}  // namespace ostrel::core
