#include "ui/main_window/main_window.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace settings {
void show(OstrelApp&) {}
}  // namespace settings

}  // namespace ostrel::gui::ui
