#include "ui/windows/windows.h"

namespace ostrel::gui::ui::windows {

// Placeholder until the two risk warnings are drawn.
void ban_warning(bool&, bool&, bool&, bool&) {}
void avito_warning(bool&, bool&, bool&) {}

}  // namespace ostrel::gui::ui::windows
