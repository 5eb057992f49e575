// The message field and the letter body wrap long lines while the stored text stays as typed.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"
#include "ui/screens/screens.h"

namespace ostrel::test {
namespace {

// The label has no visible part, so `ui.item` and `ui.click` find the message field by its id
// alone.
constexpr const char* kField = "##message_text";
// One paragraph with no line break, long enough to wrap in the field. The tests compare the stored
// message to it byte for byte, so any line break that wrapping inserted into the text would fail
// them.
const std::string kLong =
    "Здравствуйте! Мы открыли новую точку на Тверской, 18, и в честь открытия до воскресенья дарим скидку 25% "
    "на всё меню по промокоду ОТКРЫТИЕ. Приходите с друзьями, покажите это сообщение на кассе.";

// Each test sees a fresh app whose message is `kLong`, drawn in a full-display window.
class MessageWrap : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config goes under the same data directory the fakes were given, before the app is
    // created from those fakes.
    write_config(dir / "data", quiet_config());
    app = fakes.create();
    ASSERT_TRUE(app);
    app->message = kLong;
    // The callback runs on every frame and picks the card by `app->section`, so a test can switch
    // to the letter body by setting the section alone.
    ui.frame([this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("body", nullptr, ImGuiWindowFlags_NoDecoration);
      if (app->section == gui::app::Section::Email)
        gui::ui::email::compose_card(*app, 600, 500);
      else
        gui::ui::central::show_messengers(*app, fakes.ui);
      ImGui::End();
    });
    // Two frames, so the field and its lines are drawn and can be probed before a test clicks.
    ui.frames(2);
  }

  // The field's own lines (drawn inside it; in this colour unless it is 0).
  std::vector<DrawnText> field_lines(std::string_view field, ImU32 colour) const {
    // With no such item the list stays empty, and the callers' size check fails with all the drawn
    // text attached.
    const auto item = ui.item(field);
    std::vector<DrawnText> lines;
    if (!item) return lines;
    // A text belongs to the field when its top-left corner lies inside the field's rectangle.
    // Passing colour 0 takes every colour.
    for (const DrawnText& t : ui.texts())
      if ((colour == 0 || t.colour == colour) && t.min.y >= item->min.y && t.min.y < item->max.y &&
          t.min.x >= item->min.x && t.min.x < item->max.x)
        lines.push_back(t);
    return lines;
  }

  TempDir dir;
  AppFakes fakes{dir / "data"};
  std::unique_ptr<gui::app::OstrelApp> app;
  UiDriver ui;
};

TEST_F(MessageWrap, LongLinesStayInsideTheField) {
  const auto field = ui.item(kField);
  ASSERT_TRUE(field);
  const auto lines = field_lines(kField, rgb_colour(0x16233A));
  ASSERT_GE(lines.size(), 2u) << ui.all_text();
  // Each line must end no further right than the field's right edge less 14, with half a point of
  // slack.
  for (const DrawnText& line : lines) EXPECT_LE(line.max.x, field->max.x - 14 + 0.5f) << line.text;
  EXPECT_EQ(app->message, kLong) << "showing it wrapped stores nothing";
}

// Enter stores a single '\n'; the wrap points add nothing. The whole text is compared after every
// step.
TEST_F(MessageWrap, TypingEnterAndPasteKeepTheTextAsTyped) {
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_End, ImGuiMod_Ctrl);
  ui.type_keys(" И ещё несколько слов в конце");
  EXPECT_EQ(app->message, kLong + " И ещё несколько слов в конце");
  ui.press_enter();
  ui.type("П");
  EXPECT_EQ(app->message, kLong + " И ещё несколько слов в конце\nП");
  ui.paste(" вставка из буфера обмена, длинная настолько, что займёт ещё одну строку поля");
  EXPECT_EQ(
      app->message,
      kLong +
          " И ещё несколько слов в конце\nП вставка из буфера обмена, длинная настолько, что займёт ещё одну строку поля");
  for (const DrawnText& line : field_lines(kField, rgb_colour(0x16233A)))
    EXPECT_LE(line.max.x, ui.item(kField)->max.x - 14 + 0.5f) << line.text;
}

// Size minus one after Backspace means one single-byte character went, since every Cyrillic letter
// takes two bytes in UTF-8. That character is the blank at the wrap point, not a newline. Undo,
// redo and undo again then run the edit through its whole history.
TEST_F(MessageWrap, DeletingAWrapPointAndUndoingIt) {
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_DownArrow);  // the start of the second shown line, just after a wrap point
  ui.key(ImGuiKey_Backspace);
  ASSERT_EQ(app->message.size(), kLong.size() - 1);
  EXPECT_EQ(app->message.find('\n'), std::string::npos);
  ui.key(ImGuiKey_Z, ImGuiMod_Ctrl);
  EXPECT_EQ(app->message, kLong) << "the blank comes back as a blank";
  ui.key(ImGuiKey_Y, ImGuiMod_Ctrl);
  EXPECT_EQ(app->message.size(), kLong.size() - 1);
  ui.key(ImGuiKey_Z, ImGuiMod_Ctrl);
  EXPECT_EQ(app->message, kLong);
}

// Escape drops the entire edit, however many wrap points the typed prefix moved.
TEST_F(MessageWrap, EscapeRestoresTheTextAsItWas) {
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  ui.type_keys("Ну что ж, ");  // moves the wrap points of every line
  ASSERT_EQ(app->message, "Ну что ж, " + kLong);
  ui.escape();
  EXPECT_EQ(app->message, kLong);
}

// Select-all then copy, cut and paste. The clipboard gets the stored text, with no line breaks
// from the display.
TEST_F(MessageWrap, CopyAndCutGiveTheStoredText) {
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_C, ImGuiMod_Ctrl);
  EXPECT_EQ(ui.clipboard(), kLong);
  ui.key(ImGuiKey_X, ImGuiMod_Ctrl);
  EXPECT_EQ(ui.clipboard(), kLong);
  EXPECT_EQ(app->message, "");
  ui.key(ImGuiKey_V, ImGuiMod_Ctrl);
  EXPECT_EQ(app->message, kLong);
}

// The cursor is placed just after the first wrap point, so the emoji must follow a blank and must
// change nothing else in `kLong`.
TEST_F(MessageWrap, AnEmojiLandsAtTheCursorOfAWrappedLine) {
  ASSERT_TRUE(ui.click(kField));
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_DownArrow);
  ASSERT_TRUE(ui.click("Эмодзи"));
  ASSERT_TRUE(ui.click("👋"));
  const size_t at = app->message.find("👋");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(at, 0u);
  EXPECT_EQ(app->message[at - 1], ' ') << "right after the wrap point";
  std::string without = app->message;
  without.erase(at, std::string("👋").size());
  EXPECT_EQ(without, kLong);
  // The message changed, so the field's new lines are drawn before they are measured.
  ui.frames(2);
  for (const DrawnText& line : field_lines(kField, rgb_colour(0x16233A)))
    EXPECT_LE(line.max.x, ui.item(kField)->max.x - 14 + 0.5f) << line.text;
}

// Colour 0 counts body lines of any colour. This field's right inset is 10 points, not 14.
TEST_F(MessageWrap, TheLetterBodyWrapsToo) {
  app->section = gui::app::Section::Email;
  app->email_html = "<p>" + kLong + "</p>";
  ui.frames(2);
  const auto field = ui.item("##email_html");
  ASSERT_TRUE(field);
  const auto lines = field_lines("##email_html", 0);
  ASSERT_GE(lines.size(), 2u) << ui.all_text();
  for (const DrawnText& line : lines) EXPECT_LE(line.max.x, field->max.x - 10 + 0.5f) << line.text;
  EXPECT_EQ(app->email_html, "<p>" + kLong + "</p>");
}

}  // namespace
}  // namespace ostrel::test
