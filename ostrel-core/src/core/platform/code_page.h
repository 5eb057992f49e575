// Decoding of a single-byte character set into UTF-8 by the system's text services: ICU's
// converter on POSIX, MultiByteToWideChar on Windows. A byte the set leaves undefined
// becomes U+FFFD on both.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core::platform {

struct CodePage {
  const char* name;  // the set's name as ICU knows it
  unsigned windows;  // the Windows code page number
};

Result<std::string> decode_code_page(std::string_view bytes, const CodePage& page);

}  // namespace ostrel::core::platform
