#include "ui/main_window/main_window.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
void show_update_banner(OstrelApp&) {}

}  // namespace ostrel::gui::ui
