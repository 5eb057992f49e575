#include "ui/main_window/main_window.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace sidebar {
void show(OstrelApp&) {}
void header(OstrelApp&) {}
void draw_icon(ImDrawList*, ImVec2, float, Section, ImU32) {}
}  // namespace sidebar

}  // namespace ostrel::gui::ui
