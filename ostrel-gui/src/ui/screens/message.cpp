#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace message {
void show(OstrelApp&, float, float) {}
}  // namespace message

}  // namespace ostrel::gui::ui
