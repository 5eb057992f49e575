// The messengers section in the smallest window the runner allows (900 × 640): the choice
// strip's segments stay clear of the settings button, and the preview column stays clear of
// the body's scroll bar.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "support/shell_fixture.h"

namespace ostrel::test {
namespace {

class NarrowWindow : public ShellTest {
 protected:
  void show(ImVec2 window) {
    app().driver_rx.reset();
    ui().set_display_size(window);
    draw();
    draw();
    draw();
  }
};

TEST_F(NarrowWindow, TheStripsSegmentsEndBeforeTheSettingsButton) {
  for (const ImVec2 window : {ImVec2(1060, 820), ImVec2(900, 640)}) {
    SCOPED_TRACE(window.x);
    show(window);
    const auto firefox = ui().item("Firefox");
    const auto settings = ui().item("Настройки");
    ASSERT_TRUE(firefox && settings);
    EXPECT_LT(firefox->max.x, settings->min.x);
  }
  show(ImVec2(1060, 820));
  EXPECT_TRUE(ui().text("Мессенджер")) << "the captions where there is room";
  EXPECT_TRUE(ui().text("Браузер"));
}

TEST_F(NarrowWindow, ThePreviewStaysLeftOfTheScrollBar) {
  app().message = "Здравствуйте! Ждём вас в новом магазине.";
  app().last_error = "Ошибка импорта";
  show(ImVec2(900, 640));
  ImGuiWindow* body = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (std::string(w->Name).starts_with("##central/##content") && w->ParentWindow &&
        std::string(w->ParentWindow->Name) == "##central")
      body = w;
  ASSERT_TRUE(body);
  ASSERT_TRUE(body->ScrollbarY) << "the body is taller than the smallest window";
  const auto time = ui().text("12:04");  // at the bubble's right edge, 34 points in from the card's
  ASSERT_TRUE(time);
  EXPECT_LE(time->max.x + 14 + 20, body->InnerRect.Max.x + 0.5f);
}

}  // namespace
}  // namespace ostrel::test
