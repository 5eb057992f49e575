/*
 * Draws two styled buttons and a segmented row of selectable items with Dear ImGui, and shortens a
 * path to its last component for labels. Both buttons go through one helper that pushes a fixed
 * font, colours and frame style around ImGui::Button and pops them in matching counts, so the
 * style does not reach later items. button_width uses the same 13-size text and 12-pixel side
 * padding, so a caller can reserve a button's room before drawing it.
 */
#include "ui/windows/kit_stand_in.h"

#include <imgui.h>

#include "ui/kit/label.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::widgets {

namespace {
bool preset(const char* text, ImU32 fill, ImU32 colour, float border) {
  ImGui::PushFont(font(FontFace::Proportional, 13));
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushStyleColor(ImGuiCol_Border, palette::kBorder);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, border);
  // Vertical padding (34 − 13) / 2 = 10.5 puts a 13-pixel font in a 34-pixel-tall button.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, (34 - 13) / 2.0f));
  const bool clicked = ImGui::Button(text);
  // These pop counts must match the three style vars and five colours pushed above.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(5);
  ImGui::PopFont();
  return clicked;
}
}  // namespace

bool accent_button(const char* text) { return preset(text, palette::kAccent, palette::hex(0xFFFFFF), 0); }
bool secondary_button(const char* text) { return preset(text, palette::kCard, palette::kBody, 1); }
float button_width(std::string_view text) {
  // Text from "##" on is ImGui's hidden ID and is not drawn, so it is left out; with no "##",
  // substr takes the whole text. The 24 is the 12-pixel padding on each side.
  const size_t hidden = text.find("##");
  return text_size(text.substr(0, hidden), {13, 0}).x + 24;
}

// Splits on either slash, so "dir\list.txt" and "dir/list.txt" both give "list.txt".
std::string short_path_label(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return std::string(path);
  // A trailing separator leaves no name after it, so the whole path is returned instead.
  if (slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::optional<size_t> segment(std::span<const std::pair<const char*, bool>> items, size_t selected) {
  std::optional<size_t> clicked;
  for (size_t i = 0; i < items.size(); ++i) {
    // Items after the first touch the previous one with no gap; disabled items are drawn but
    // cannot be clicked.
    if (i) ImGui::SameLine(0, 0);
    ImGui::BeginDisabled(!items[i].second);
    if (ImGui::Selectable(items[i].first, i == selected, 0, ImVec2(text_size(items[i].first, {}).x + 28, 26)))
      clicked = i;
    ImGui::EndDisabled();
  }
  return clicked;
}

}  // namespace ostrel::gui::ui::widgets
