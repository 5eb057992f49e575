// The messengers section in the smallest window the runner allows (900 × 640): the choice
// strip's segments stay clear of the settings button, and the preview column stays clear of
// the body's scroll bar; in the e-mail section the letter preview's note wraps inside its
// card and the letter column scrolls to what lies below the body field.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "core/email_list.h"

#include "support/ui/shell_fixture.h"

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

TEST_F(NarrowWindow, TheLetterPreviewsNoteWrapsInItsColumn) {
  app().section = gui::app::Section::Email;
  show(ImVec2(900, 640));
  const auto button = ui().item("В браузере");  // ends where the preview card's content does
  ASSERT_TRUE(button);
  bool seen = false;
  for (const DrawnText& t : ui().texts()) {
    if (t.colour != rgb_colour(0x9AA3B2) || t.min.x < button->min.x - 200 || t.min.y < button->max.y) continue;
    if (t.text.find("Точный вид") == std::string::npos && t.text.find("браузере") == std::string::npos) continue;
    seen = true;
    EXPECT_LE(t.max.x, button->max.x + 0.5f) << t.text;
  }
  EXPECT_TRUE(seen) << ui().all_text();
}

TEST_F(NarrowWindow, TheAttachmentButtonIsReachedByScrollingTheLetterColumn) {
  app().section = gui::app::Section::Email;
  app().email_attachments = {dir_ / "прайс.pdf"};
  core::EmailRecipients list;
  for (int i = 0; i < 6; ++i)
    list.push_back(core::EmailRecipient::plain("client" + std::to_string(i) + "@example.com"));
  app().set_emails(std::move(list));  // two rows of chips
  show(ImVec2(900, 640));
  const auto title = ui().text("Письмо");
  ASSERT_TRUE(title);
  ui().wheel(-10, ImVec2(title->min.x + 4, title->min.y + 4));
  ui().frames(2);
  const auto add = ui().item("＋ Вложение");
  ASSERT_TRUE(add);
  ImGuiWindow* column = ImGui::FindWindowByID(add->window_id);
  ASSERT_TRUE(column);
  EXPECT_LE(add->max.y, column->InnerClipRect.Max.y) << "below the body field, in view";
  ASSERT_TRUE(ui().click("＋ Вложение"));
  EXPECT_EQ(fakes().dialogs->calls.size(), 1u);
  EXPECT_TRUE(ui().text("прайс.pdf"));
}

}  // namespace
}  // namespace ostrel::test
