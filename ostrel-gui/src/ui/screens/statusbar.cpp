#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace statusbar {
void show(OstrelApp&, const UiContext&) {}
void cta_button(OstrelApp&, const UiContext&, bool) {}
}  // namespace statusbar
namespace email {
void statusbar(OstrelApp&, const UiContext&) {}
void cta_button(OstrelApp&, const UiContext&, bool) {}
}  // namespace email
namespace websites {
void statusbar(OstrelApp&, const UiContext&) {}
void avito_cta(OstrelApp&, const UiContext&, bool) {}
}  // namespace websites

}  // namespace ostrel::gui::ui
