#include "ui/main_window/main_window.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace topbar {
void show(OstrelApp&) {}
}  // namespace topbar

}  // namespace ostrel::gui::ui
