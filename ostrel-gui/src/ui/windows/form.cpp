// Form pieces shared by the settings window, the settings page and the SMTP settings.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// The width of every drag field, in pixels.
constexpr float kDragWidth = 64;

template <typename T>
bool drag_scalar(const char* id, ImGuiDataType type, T& value, T lo, T hi) {
  // Clamped before drawing, so a stored value outside the range is pulled into it even if the user
  // never touches the field. For example, 0 with lo 1 becomes 1.
  value = std::clamp(value, lo, hi);
  ImGui::SetNextItemWidth(kDragWidth);
  // A speed of 0.25 means four pixels of drag per unit. AlwaysClamp also keeps typed-in values
  // between lo and hi.
  return ImGui::DragScalar(id, type, &value, 0.25f, &lo, &hi, "%u", ImGuiSliderFlags_AlwaysClamp);
}

}  // namespace

// Every caption is followed by a gap of 6.
void caption(std::string_view text) {
  kit::label(text, kit::TextStyle{11, palette::kCaptions, FontFace::Strong});
  widgets::gap(6);
}

// A section title is a caption with 2 extra above it.
void section(std::string_view text) {
  widgets::gap(2);
  caption(text);
}

void divider(float above, float spacing, float below) {
  widgets::gap(above);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, spacing));
  const float y = at.y + spacing / 2;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, y), ImVec2(at.x + width, y), ImGui::GetColorU32(ImGuiCol_Separator));
  widgets::gap(below);
}

// Aligned to the frame padding so the text sits level with the field that follows on the same
// line.
void row_text(std::string_view text, kit::TextStyle style) {
  ImGui::AlignTextToFramePadding();
  kit::label(text, style);
  ImGui::SameLine();
}

// The font and colour are pushed only around the checkbox and popped before returning.
bool check_box(const char* text, bool& value, kit::TextStyle style) {
  ImGui::PushFont(font(style.face, style.size));
  ImGui::PushStyleColor(ImGuiCol_Text, style.colour);
  const bool changed = ImGui::Checkbox(text, &value);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return changed;
}

// An empty lead draws nothing, so the row starts with the field. The tail label is always drawn.
void drag_row(RowText lead, DragField field, RowText tail) {
  if (!lead.text.empty()) row_text(lead.text, lead.style);
  drag_value(field.id, field.value, field.lo, field.hi);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  kit::label(tail.text, tail.style);
}

// The second half reuses drag_row, with the between text serving as that row's lead.
void drag_pair_row(RowText lead, DragField first, RowText between, DragField second, RowText tail) {
  if (!lead.text.empty()) row_text(lead.text, lead.style);
  drag_value(first.id, first.value, first.lo, first.hi);
  ImGui::SameLine();
  drag_row(between, second, tail);
}

bool drag_value(const char* id, uint32_t& value, uint32_t lo, uint32_t hi) {
  return drag_scalar(id, ImGuiDataType_U32, value, lo, hi);
}

bool drag_value(const char* id, uint16_t& value, uint16_t lo, uint16_t hi) {
  return drag_scalar(id, ImGuiDataType_U16, value, lo, hi);
}

}  // namespace ostrel::gui::ui::windows
