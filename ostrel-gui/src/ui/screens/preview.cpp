#include "ui/screens/screens.h"


namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
namespace preview {
void show(OstrelApp&, float, float) {}
}  // namespace preview

}  // namespace ostrel::gui::ui
