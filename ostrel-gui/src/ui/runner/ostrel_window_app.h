// The application as the window runner drives it: OstrelApp with the toolkit's theme and
// screens.
#pragma once

#include <memory>

#include "ui/runner/window_runner.h"

namespace ostrel::gui::ui {

// Builds the application state with the program's services for this window.
std::unique_ptr<App> make_ostrel_app(const CreationContext& creation);

}  // namespace ostrel::gui::ui
