#include "ui/main_window/main_window.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace central {
void show(OstrelApp&, const UiContext&) {}
void clamp_central_width() {}
}  // namespace central

}  // namespace ostrel::gui::ui
