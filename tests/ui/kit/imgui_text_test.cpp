// The toolkit as built for the program: 32-bit characters, so emoji in a text field survive
// editing (a 16-bit build turns them into U+FFFD at the first keystroke).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <functional>
#include <string>

#include "core/utf8.h"
#include "ui/assets/fonts.h"

namespace ostrel::gui::ui {
namespace {

class HeadlessToolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    ASSERT_TRUE(build_fonts(io.Fonts).ok());
  }
  void TearDown() override {
    forget_fonts();
    ImGui::DestroyContext(ctx_);
  }
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("main");
    ImGui::SetNextItemWidth(700);
    body();
    ImGui::End();
    ImGui::Render();
  }
  ImGuiContext* ctx_ = nullptr;
};

TEST_F(HeadlessToolkit, EmojiSurviveTypingInATextField) {
  static_assert(sizeof(ImWchar) == 4, "the toolkit must be built with IMGUI_USE_WCHAR32");
  std::string text = "Скидка 🎉🚀 ✔\uFE0F";
  const std::string original = text;
  const auto field = [&] { ImGui::InputText("##message", &text); };

  // Click at the right end of the field (the cursor goes to the end), then type.
  ImVec2 right_end;
  frame([&] {
    field();
    right_end = ImVec2(ImGui::GetItemRectMax().x - 4, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
  });
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(right_end.x, right_end.y);
  frame(field);
  io.AddMouseButtonEvent(0, true);
  frame(field);
  io.AddMouseButtonEvent(0, false);
  frame(field);
  io.AddInputCharactersUTF8("!👍");
  frame(field);
  frame(field);
  EXPECT_TRUE(core::is_valid_utf8(text));
  EXPECT_EQ(text, original + "!👍");
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
}

}  // namespace
}  // namespace ostrel::gui::ui
