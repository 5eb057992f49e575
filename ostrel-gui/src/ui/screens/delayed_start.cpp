#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace statusbar {
void schedule_control(OstrelApp&) {}
}  // namespace statusbar
namespace email {
void schedule_control(OstrelApp&) {}
}  // namespace email

}  // namespace ostrel::gui::ui
