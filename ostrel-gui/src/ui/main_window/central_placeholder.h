// The central panel until the section screens exist: the logo, the product name and one
// line of text on a white card in the middle of the window.
#pragma once

namespace ostrel::gui::ui {

// Draws the whole window area; call between the toolkit's NewFrame and Render.
void draw_central_placeholder();

}  // namespace ostrel::gui::ui
