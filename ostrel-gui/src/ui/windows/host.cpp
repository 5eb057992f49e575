#include "ui/windows/windows.h"


namespace ostrel::gui::ui::windows {

// Placeholder until this piece is drawn.
void show(OstrelApp&, const UiContext&) {}
void header(std::string_view, std::optional<std::string_view>, bool&) {}

}  // namespace ostrel::gui::ui::windows
