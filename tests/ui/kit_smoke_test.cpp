// The kit page in a headless toolkit context: every control draws without an error.
#include <gtest/gtest.h>
#include <imgui.h>

#include "support/kit_page.h"
#include "ui/assets/fonts.h"
#include "ui/kit/theme.h"

namespace ostrel::gui::ui {
namespace {

TEST(KitPage, DrawsHeadless) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(900, 700);
  io.DeltaTime = 1.0f / 60.0f;
  ASSERT_TRUE(build_fonts(io.Fonts).ok());
  theme::apply(ctx);
  testing::KitPage page;
  for (int i = 0; i < 3; ++i) {
    ImGui::NewFrame();
    testing::draw_kit_page(page);
    ImGui::Render();
  }
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 1000);
  forget_fonts();
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace ostrel::gui::ui
