// How a chosen file is shown: by the last component of its path.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::gui::ui::rules {

// The last component of a Windows or POSIX path ("/" and "\" both separate; trailing
// separators and "." components are ignored) when there is one and it is valid UTF-8;
// otherwise the whole path text unchanged (a drive root, "..", an empty path).
std::string short_path_label(std::string_view path);

}  // namespace ostrel::gui::ui::rules
