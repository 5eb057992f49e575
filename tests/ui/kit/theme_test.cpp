/*
 * Checks theme::apply against fresh toolkit contexts. It writes fixed colours, roundings, spacing
 * and padding into the given context's style and leaves button colours at the toolkit's light
 * defaults. Each call resets changed visuals while keeping non-visual sizes, and never changes
 * which context is current. A separate test reads theme::values() for the shadow and state strokes
 * the widget kit draws itself. Each Theme test gets its own context in SetUp and destroys it in
 * TearDown.
 */
#include "ui/kit/theme.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace ostrel::gui {
namespace {

// Turns 8-bit channels into 0 to 1 floats. For example, 0x2A6FDB gives 42/255, 111/255 and
// 219/255, and the default alpha of 255 gives 1.0.
ImVec4 rgb(uint32_t hex, int alpha = 255) {
  return ImVec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha / 255.0f);
}

// Each channel is compared with EXPECT_FLOAT_EQ, so values must match within a few ULPs; `what`
// labels any failure.
void expect_color(const ImVec4& actual, const ImVec4& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
  EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
  EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}

class Theme : public ::testing::Test {
 protected:
  void SetUp() override { ctx_ = ImGui::CreateContext(); }
  void TearDown() override { ImGui::DestroyContext(ctx_); }
  ImGuiContext* ctx_ = nullptr;
};

TEST_F(Theme, WritesTheValuesIntoTheStyle) {
  theme::apply(ctx_);
  const ImGuiStyle& s = ImGui::GetStyle();
  const ImVec4* c = s.Colors;
  expect_color(c[ImGuiCol_WindowBg], rgb(0xFFFFFF), "panel fill");
  expect_color(c[ImGuiCol_PopupBg], rgb(0xFFFFFF), "window fill");
  expect_color(c[ImGuiCol_Border], rgb(0xE3E8F0), "window stroke");
  EXPECT_FLOAT_EQ(s.WindowBorderSize, 1.0f);
  EXPECT_FLOAT_EQ(s.WindowRounding, 14.0f);
  EXPECT_FLOAT_EQ(s.PopupRounding, 10.0f);
  expect_color(c[ImGuiCol_TableRowBgAlt], rgb(0xF8FAFC), "faint background");
  expect_color(c[ImGuiCol_FrameBg], rgb(0xFFFFFF), "text field background");
  expect_color(c[ImGuiCol_TextSelectedBg], rgb(0xCEE0FA), "selection fill");
  expect_color(c[ImGuiCol_Header], rgb(0xCEE0FA), "selected item");
  expect_color(c[ImGuiCol_NavHighlight], rgb(0x2A6FDB), "selection stroke");
  expect_color(c[ImGuiCol_Text], rgb(0x5B6675), "non-interactive text");
  expect_color(c[ImGuiCol_Separator], rgb(0xE3E8F0), "non-interactive stroke");
  expect_color(c[ImGuiCol_CheckMark], rgb(0x3D4757), "inactive foreground");
  expect_color(c[ImGuiCol_FrameBgHovered], rgb(0xEFF3F8), "hovered fill");
  expect_color(c[ImGuiCol_FrameBgActive], rgb(0x2A6FDB), "active fill");
  EXPECT_FLOAT_EQ(s.FrameRounding, 5.0f);
  EXPECT_FLOAT_EQ(s.FrameBorderSize, 1.0f);
  EXPECT_EQ(s.ItemSpacing.x, 8.0f);
  EXPECT_EQ(s.ItemSpacing.y, 6.0f);
  EXPECT_EQ(s.FramePadding.x, 12.0f);
  EXPECT_EQ(s.FramePadding.y, 6.0f);

  // Buttons keep the toolkit's light colours.
  ImGuiStyle light;
  // A separately built light style supplies the expected button colours.
  ImGui::StyleColorsLight(&light);
  expect_color(c[ImGuiCol_Button], light.Colors[ImGuiCol_Button], "button");
  expect_color(c[ImGuiCol_ButtonHovered], light.Colors[ImGuiCol_ButtonHovered], "button hovered");
}

TEST_F(Theme, EveryFrameStartsAgainFromTheTheme) {
  theme::apply(ctx_);
  ImGuiStyle& s = ImGui::GetStyle();
  // Visual settings are overwritten, then apply runs again; every one must come back to the
  // theme's value or the light default.
  s.ItemSpacing = ImVec2(1, 1);
  s.WindowRounding = 0;
  s.Colors[ImGuiCol_Text] = ImVec4(1, 0, 0, 1);
  s.Colors[ImGuiCol_ScrollbarGrab] = ImVec4(1, 0, 0, 1);  // a light colour, not the theme's own
  // The scrollbar size is not a visual setting, so the second apply keeps 21.
  s.ScrollbarSize = 21;                                   // not a visual: kept
  theme::apply(ctx_);
  EXPECT_EQ(s.ItemSpacing.x, 8.0f);
  EXPECT_FLOAT_EQ(s.WindowRounding, 14.0f);
  expect_color(s.Colors[ImGuiCol_Text], rgb(0x5B6675), "text");
  ImGuiStyle light;
  ImGui::StyleColorsLight(&light);
  expect_color(s.Colors[ImGuiCol_ScrollbarGrab], light.Colors[ImGuiCol_ScrollbarGrab], "scrollbar");
  EXPECT_FLOAT_EQ(s.ScrollbarSize, 21.0f);
}

TEST_F(Theme, LeavesTheCurrentContextAlone) {
  ImGuiContext* other = ImGui::CreateContext();
  // ctx_ is current while other is styled; afterwards ctx_ is still current, and switching to
  // other shows its 14 window rounding.
  ImGui::SetCurrentContext(ctx_);
  theme::apply(other);
  EXPECT_EQ(ImGui::GetCurrentContext(), ctx_);
  ImGui::SetCurrentContext(other);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 14.0f);
  ImGui::DestroyContext(other);
  ImGui::SetCurrentContext(ctx_);
  theme::apply(nullptr);  // no context: nothing happens
}

TEST(ThemeValues, ShadowAndStatesForTheWidgetKit) {
  // The values the widget kit draws with itself; rgba's second argument, 28 for the shadow, is
  // compared as given.
  const theme::Values& v = theme::values();
  EXPECT_EQ(v.window_shadow.offset_y, 8.0f);
  EXPECT_EQ(v.window_shadow.blur, 28.0f);
  EXPECT_EQ(v.window_shadow.color, theme::rgba(ui::palette::hex(0x000000), 28));
  EXPECT_EQ(v.hovered.bg_stroke.color, theme::rgba(ui::palette::hex(0x2A6FDB)));
  EXPECT_EQ(v.active.fg_stroke.width, 1.5f);
  EXPECT_EQ(v.active.fg_stroke.color, theme::rgba(ui::palette::hex(0xFFFFFF)));
  EXPECT_EQ(v.open.bg_fill, theme::rgba(ui::palette::hex(0xFFFFFF)));
  EXPECT_EQ(v.selection_stroke.width, 1.5f);
}

}  // namespace
}  // namespace ostrel::gui
