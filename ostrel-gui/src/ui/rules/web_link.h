// Whether a text is a web address the default handler may be given.
#pragma once

#include <string_view>

namespace ostrel::gui::ui {

// "http://" or "https://" (any letter case) followed by a host, with no blanks or control
// characters anywhere.
bool is_web_link(std::string_view text);

}  // namespace ostrel::gui::ui
