#include "ui/main_window/main_window.h"

#include "ui/main_window/central_placeholder.h"

namespace ostrel::gui::ui {

// Placeholder until this piece is drawn.
void draw_frame(OstrelApp& app, const UiContext& ui) { (void)app; (void)ui; draw_central_placeholder(); }

}  // namespace ostrel::gui::ui
