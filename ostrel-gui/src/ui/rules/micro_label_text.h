// The text of a small caption: upper case, a thin space after every character.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::ui::rules {

// "Предпросмотр" -> "П\u2009Р\u2009…Р\u2009": the text in upper case with U+2009 after every
// character, the last one included.
std::string micro_label_text(std::string_view text);

}  // namespace ostrel::gui::ui::rules
