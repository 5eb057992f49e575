#include "ui/windows/windows.h"


namespace ostrel::gui::ui::windows {

// Placeholder until this piece is drawn.
void labeled_input(std::string_view, std::string&, std::string_view, bool) {}

}  // namespace ostrel::gui::ui::windows
