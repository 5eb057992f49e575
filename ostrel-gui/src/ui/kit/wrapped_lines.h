// A list of texts, one wrapped label each, for long lists in a scroll area: every line is
// measured, only those in the window's visible part are laid out.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/text.h"

namespace ostrel::gui::ui::kit {

// The lines wrapped at the available width, their own line feeds kept, item spacing
// between them; `colour` gives each line's colour. One block as tall as all of them.
void wrapped_lines(const std::vector<std::string>& lines, const TextStyle& style,
                   const std::function<ImU32(std::string_view)>& colour);

}  // namespace ostrel::gui::ui::kit
