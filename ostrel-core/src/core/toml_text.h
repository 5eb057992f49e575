// TOML text for the files we write by hand (toml++ would reorder keys).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::core {

// A TOML basic string ("...") that reads back as exactly `text` (an ill-formed UTF-8
// sequence, which TOML cannot hold, comes out as U+FFFD).
// Quote, backslash and every control character (U+0000-U+001F, U+007F-U+009F) are escaped,
// so the value always stays on its own line and inside its quotes.
std::string toml_basic_string(std::string_view text);

}  // namespace ostrel::core
