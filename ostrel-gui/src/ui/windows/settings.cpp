#include "ui/windows/windows.h"


namespace ostrel::gui::ui::windows {

// Placeholder until this piece is drawn.
void settings_page(OstrelApp&) {}
void settings_tab_broadcast(OstrelApp&) {}
void settings_tab_connection(OstrelApp&) {}
void settings_tab_general(OstrelApp&, bool&) {}
void section(std::string_view) {}

}  // namespace ostrel::gui::ui::windows
