#include "ui/kit/spacing.h"

#include <imgui.h>

namespace ostrel::gui::ui::widgets {

void gap(float points) {
  // An empty item validates the new extent, so a gap may also end a window.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points - ImGui::GetStyle().ItemSpacing.y);
  ImGui::Dummy(ImVec2(0, 0));
}

}  // namespace ostrel::gui::ui::widgets
