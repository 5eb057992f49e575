#include "ui/kit/spacing.h"

#include <imgui.h>

namespace ostrel::gui::ui::widgets {

void gap(float points) {
  // An empty item validates the new extent, so a gap may also end a window.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points - ImGui::GetStyle().ItemSpacing.y);
  ImGui::Dummy(ImVec2(0, 0));
}

void space(float points) {
  // The cursor sits one item spacing below the line above; the empty item adds one back.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - spacing + points - spacing);
  ImGui::Dummy(ImVec2(0, 0));
}

}  // namespace ostrel::gui::ui::widgets
