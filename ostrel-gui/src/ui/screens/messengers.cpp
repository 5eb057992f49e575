#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace central {
void show_messengers(OstrelApp&, const UiContext&) {}
}  // namespace central

}  // namespace ostrel::gui::ui
