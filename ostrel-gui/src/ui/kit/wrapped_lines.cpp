/*
 * Lays out a long list of texts, one wrapped label per line, inside a scroll area. Every line is
 * measured so the total height is known, but only the lines that overlap the window's clip
 * rectangle are positioned and drawn. At the end one block as tall as the whole list is reserved,
 * so the scroll range covers everything.
 */
#include "ui/kit/wrapped_lines.h"

#include <imgui_internal.h>

#include <algorithm>

namespace ostrel::gui::ui::kit {

void wrapped_lines(const std::vector<std::string>& lines, const TextStyle& style,
                   const std::function<ImU32(std::string_view)>& colour) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems || lines.empty()) return;
  ImFont* f = font_of(style);
  const ImVec2 origin = window->DC.CursorPos;
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float visible_min = window->ClipRect.Min.y, visible_max = window->ClipRect.Max.y;
  ImGui::PushFont(f);
  ImGui::PushTextWrapPos(0.0f);
  float y = origin.y;
  for (const std::string& line : lines) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    // The wrap width matches the wrap position pushed above, so the measured height is the height
    // the label actually takes.
    const float h = f->CalcTextSizeA(f->FontSize, FLT_MAX, width, begin, end).y;
    if (y + h >= visible_min && y <= visible_max) {
      ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
      ImGui::PushStyleColor(ImGuiCol_Text, colour(line));
      ImGui::TextUnformatted(begin, end);
      ImGui::PopStyleColor();
    }
    y += h + spacing;
  }
  ImGui::PopTextWrapPos();
  ImGui::PopFont();
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(0, y - spacing - origin.y));
}

}  // namespace ostrel::gui::ui::kit
