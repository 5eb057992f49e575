// Percent-encoding of URL components.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// Every byte except the unreserved ASCII characters (letters, digits, "-", ".", "_", "~")
// as "%XX" with upper-case hex digits; a blank becomes "%20".
std::string percent_encode(std::string_view text);

}  // namespace ostrel::core
