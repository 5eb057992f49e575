// A state of the main window with a click on a labelled item (a popup that only a click opens,
// a dialog a button brings in front); the picture waits for what the click does.
#pragma once

#include <string>

#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {

// `label`: as the item probe finds it (visible label, full label or "window/label").
State clicking(std::string name, Prepare prepare, std::string label);

}  // namespace ostrel::test::screenshots
