/*
 * Draws an ImGui button under a temporary style built from ButtonLooks. styled_button pushes the
 * font, four style vars and six colours, then sizes the button with styled_button_size so the size
 * matches what callers measure beforehand. The hover and pressed fills are derived from the base
 * fill by shade. The pops at the end use counts that must stay equal to the pushes, or the style
 * stack is left unbalanced.
 */
#include "ui/kit/styled_button.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/assets/fonts.h"

namespace ostrel::gui::ui {
namespace {

ImVec2 padding_of(const ButtonLooks& looks) {
  // Only x is checked, so a negative x with a positive y still takes both axes from the theme's
  // FramePadding.
  return looks.padding.x < 0 ? ImGui::GetStyle().FramePadding : looks.padding;
}

// The fill a little darker (or, when transparent, the theme's hover tint).
ImU32 shade(ImU32 fill, float amount) {
  // Transparent fill: a fixed tint whose alpha scales with amount. For example 0.06 × 160 = 9.6
  // gives alpha 9, and 0.12 gives 19.
  if (((fill >> IM_COL32_A_SHIFT) & 0xFF) == 0) return IM_COL32(0x16, 0x23, 0x3A, static_cast<int>(amount * 160));
  ImVec4 c = ImGui::ColorConvertU32ToFloat4(fill);
  // Scaling r, g and b by 1 − amount darkens the colour while its alpha stays the same.
  c.x *= 1 - amount;
  c.y *= 1 - amount;
  c.z *= 1 - amount;
  return ImGui::ColorConvertFloat4ToU32(c);
}

}  // namespace

ImVec2 styled_button_size(const char* label, const ButtonLooks& looks) {
  // The exact size applies only when both axes are positive; otherwise the size is measured from
  // the text.
  if (looks.exact_size.x > 0 && looks.exact_size.y > 0) return looks.exact_size;
  ImFont* f = font(FontFace::Proportional, looks.text_size);
  if (!f) f = ImGui::GetFont();
  // FindRenderedTextEnd stops at "##", so the id suffix is not measured.
  const char* end = ImGui::FindRenderedTextEnd(label);
  const ImVec2 text = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, label, end);
  const ImVec2 pad = padding_of(looks);
  // min_height sets a floor for the height only; the width is always text plus padding.
  return ImVec2(text.x + pad.x * 2, std::max(text.y + pad.y * 2, looks.min_height));
}

bool styled_button(const char* label, const ButtonLooks& looks) {
  ImFont* f = font(FontFace::Proportional, looks.text_size);
  if (f) ImGui::PushFont(f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, looks.radius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, looks.border_width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding_of(looks));
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.5f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, looks.text);
  ImGui::PushStyleColor(ImGuiCol_Button, looks.fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, shade(looks.fill, 0.06f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, shade(looks.fill, 0.12f));
  ImGui::PushStyleColor(ImGuiCol_Border, looks.border);
  ImGui::PushStyleColor(ImGuiCol_BorderShadow, IM_COL32(0, 0, 0, 0));
  const bool clicked = ImGui::Button(label, styled_button_size(label, looks));
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImGui::PopStyleColor(6);
  ImGui::PopStyleVar(4);
  if (f) ImGui::PopFont();
  return clicked;
}

}  // namespace ostrel::gui::ui
