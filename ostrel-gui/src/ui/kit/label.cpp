/*
 * Draws text, measures it and makes frameless text buttons. Each call runs inside a StyleScope
 * that pushes the style's font and text colour and pops them on return. Because text_size measures
 * inside the same scope, widths match what label and text_button draw. text_button_width adds the
 * button's horizontal padding to the measured visible part of the label.
 */
#include "ui/kit/label.h"

namespace ostrel::gui::ui::widgets {

namespace {

// Pushes the style's font (unscaled) and text colour for the scope.
class StyleScope {
 public:
  // When font() gives null, only the colour is pushed and the current font stays, so the
  // destructor pops the font under the same condition.
  explicit StyleScope(TextStyle style) : font_(font(style.face, style.size)) {
    if (font_) ImGui::PushFont(font_);
    ImGui::PushStyleColor(ImGuiCol_Text, style.colour);
  }
  // Pops in the reverse order of the pushes in the constructor.
  ~StyleScope() {
    ImGui::PopStyleColor();
    if (font_) ImGui::PopFont();
  }
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;

 private:
  ImFont* font_;
};

}  // namespace

void label(std::string_view text, TextStyle style) {
  StyleScope scope(style);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void wrapped_label(std::string_view text, TextStyle style) {
  StyleScope scope(style);
  // A wrap position of 0 wraps at the right edge of the content region.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

ImVec2 text_size(std::string_view text, TextStyle style) {
  StyleScope scope(style);
  return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

bool text_button(const char* text, TextStyle style) {
  StyleScope scope(style);
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
  // 2 pixels of padding on each side and none vertically; text_button_width adds these 4 pixels.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const bool clicked = ImGui::Button(text);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The pop counts must match the pushes above (two style vars, three colours); the scope's text
  // colour is popped later by its destructor.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(3);
  return clicked;
}

float text_button_width(std::string_view text, TextStyle style) {
  // The part from "##" on is an id suffix that Button does not draw; npos keeps the whole text.
  // For example, "Open##file" measures "Open" plus 4 for the two 2-pixel paddings.
  const size_t hidden = text.find("##");
  return text_size(text.substr(0, hidden), style).x + 4;
}

}  // namespace ostrel::gui::ui::widgets
