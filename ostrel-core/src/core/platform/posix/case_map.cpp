/*
 * Maps case with ICU in the root locale, so the result does not depend on the user's locale
 * settings.
 */
#include "core/platform/case_map.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ostrel::core::platform {

std::string map_case(std::string_view utf8, bool upper) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  if (upper)
    u.toUpper(icu::Locale::getRoot());
  else
    u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace ostrel::core::platform
