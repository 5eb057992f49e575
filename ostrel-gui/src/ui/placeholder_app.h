// The application shown until the screens exist: the main window with the logo and the
// product name.
#pragma once

#include <memory>

#include "ui/window_runner.h"

namespace ostrel::gui::ui {

std::unique_ptr<App> make_placeholder_app();

}  // namespace ostrel::gui::ui
