// Quoted-printable encoding of text bodies (RFC 2045).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// Encodes text for a quoted-printable body part and appends it to `out`. Line breaks (CRLF,
// LF or a lone CR) become CRLF; encoded lines stay within 76 characters through soft line
// breaks; "=", bytes outside printable ASCII and blanks at the end of a line are escaped.
void append_quoted_printable_text(std::string& out, std::string_view text);

std::string quoted_printable_text(std::string_view text);

}  // namespace ostrel::core
