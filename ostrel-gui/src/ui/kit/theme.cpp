/*
 * Writes the theme into a context's ImGuiStyle. apply switches to the given context, copies its
 * style, resets the colours with StyleColorsLight, overrides colours, borders, roundings, spacing
 * and padding from values(), writes the style back and then restores the previous context. Sizes
 * not set here keep the values the context already had.
 */
#include "ui/kit/theme.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace ostrel::gui::theme {
namespace {

// Each 0–255 channel maps to 0–1; 255 becomes 1.0.
ImVec4 to_vec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

}  // namespace

const Values& values() {
  // A function-local static is built once, on the first call, and shared by every caller after
  // that.
  static const Values v;
  return v;
}

void apply(ImGuiContext* context) {
  // A null context leaves everything unchanged, including which context is current.
  if (context == nullptr) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);

  const Values& v = values();
  ImGuiStyle style = ImGui::GetStyle();
  // Only the colours are reset here; sizes copied from the current style stay.
  ImGui::StyleColorsLight(&style);
  ImVec4* colors = style.Colors;

  colors[ImGuiCol_WindowBg] = to_vec4(v.panel_fill);
  colors[ImGuiCol_PopupBg] = to_vec4(v.window_fill);
  colors[ImGuiCol_Border] = to_vec4(v.window_stroke.color);
  style.WindowBorderSize = v.window_stroke.width;
  style.PopupBorderSize = v.window_stroke.width;
  style.WindowRounding = v.window_rounding;
  style.PopupRounding = v.menu_rounding;

  colors[ImGuiCol_TableRowBgAlt] = to_vec4(v.faint_bg);
  colors[ImGuiCol_FrameBg] = to_vec4(v.extreme_bg);
  colors[ImGuiCol_TextSelectedBg] = to_vec4(v.selection_fill);
  colors[ImGuiCol_Header] = to_vec4(v.selection_fill);
  colors[ImGuiCol_HeaderActive] = to_vec4(v.selection_fill);
  colors[ImGuiCol_HeaderHovered] = to_vec4(v.hovered.bg_fill);
  colors[ImGuiCol_NavHighlight] = to_vec4(v.selection_stroke.color);

  colors[ImGuiCol_Text] = to_vec4(v.noninteractive.fg_stroke.color);
  colors[ImGuiCol_Separator] = to_vec4(v.noninteractive.bg_stroke.color);
  colors[ImGuiCol_CheckMark] = to_vec4(v.inactive.fg_stroke.color);
  colors[ImGuiCol_FrameBgHovered] = to_vec4(v.hovered.bg_fill);
  colors[ImGuiCol_FrameBgActive] = to_vec4(v.active.bg_fill);
  colors[ImGuiCol_SliderGrab] = to_vec4(v.hovered.bg_stroke.color);
  colors[ImGuiCol_SliderGrabActive] = to_vec4(v.active.bg_fill);
  style.FrameBorderSize = v.inactive.bg_stroke.width;
  style.FrameRounding = v.inactive.rounding;
  style.GrabRounding = v.inactive.rounding;
  style.TabRounding = v.inactive.rounding;

  style.ItemSpacing = ImVec2(v.item_spacing_x, v.item_spacing_y);
  style.FramePadding = ImVec2(v.button_padding_x, v.button_padding_y);

  // Written back before the previous context is restored, because GetStyle() returns the style of
  // the current context.
  ImGui::GetStyle() = style;
  ImGui::SetCurrentContext(previous);
}

}  // namespace ostrel::gui::theme
