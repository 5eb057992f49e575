// Vertical gaps in points, as the screens give them: the gap comes on top of the item spacing.
#pragma once

namespace ostrel::gui::ui::widgets {

void gap(float points);
// Exactly `points` from the bottom of the line above to the next item, however small.
void space(float points);

}  // namespace ostrel::gui::ui::widgets
