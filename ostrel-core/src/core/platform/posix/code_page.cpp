/*
 * Decodes single-byte text to UTF-8 with an ICU converter opened by the set's name, which a
 * unique_ptr closes on every return.
 */
#include "core/platform/code_page.h"

#include <unicode/ucnv.h>

#include <memory>

#include <fmt/format.h>

namespace ostrel::core::platform {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

Result<std::string> decode_code_page(std::string_view bytes, const CodePage& page) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(page.name, &status));
  if (U_FAILURE(status) || !conv) return make_error(fmt::format("{}: {}", page.name, u_errorName(status)));
  // An empty input returns only after the converter has opened, so an unknown set name still fails
  // even for empty text.
  if (bytes.empty()) return std::string();
  // One byte is at most one UTF-16 unit and three UTF-8 bytes.
  std::string out(bytes.size() * 3 + 16, '\0');
  const int32_t n = ucnv_toAlgorithmic(UCNV_UTF8, conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                       bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return make_error(fmt::format("{}: {}", page.name, u_errorName(status)));
  // n is the count of UTF-8 bytes written; the spare room is cut off.
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace ostrel::core::platform
