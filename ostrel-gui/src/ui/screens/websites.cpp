#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace websites {
void strip(OstrelApp&) {}
void central(OstrelApp&, const UiContext&) {}
}  // namespace websites

}  // namespace ostrel::gui::ui
