// Steps a person takes in the screens, for tests that drive the real frame through the UI
// driver: replacing a field's text, typing a number into a drag field, scrolling an item into
// view, and drawing frames while a run goes on.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "support/ui/ui_driver.h"

namespace ostrel::gui::app {
class OstrelApp;
}  // namespace ostrel::gui::app

namespace ostrel::test {

class CountingRepaints;

// Clicks the text field, selects its text, types the new one and leaves it with Enter.
void replace_text(UiDriver& ui, std::string_view label, std::string_view text);
// Double-clicks the drag field (which opens its text input), types the number, Enter.
void type_number(UiDriver& ui, std::string_view label, long long value);
// Scrolls the wheel over the window until the labelled item lies wholly in its visible part;
// a test failure when it never does.
void reveal(UiDriver& ui, const char* window, std::string_view label);

// Draws frames until `done` holds: after each frame it waits for the next repaint request
// (every message of a worker asks for one), never for a fixed time. False after `limit`.
bool frames_until(UiDriver& ui, const CountingRepaints& repaints, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(120));

// Whether a line of the state's journal contains the piece.
bool journal_has(const gui::app::OstrelApp& app, std::string_view piece);

}  // namespace ostrel::test
