// The mode help and the variables help headless over the messengers screen: opened by the
// screen's "?" buttons, closed by the cross and their buttons, the example workbooks written
// and opened, the variables help opened from a mode help, and what each window draws.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "support/files/xlsx_readback.h"
#include "support/ui/window_texts.h"
#include "support/ui/windows_ui.h"
#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"
#include "ui/screens/screens.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string_view>;

// One row per mode help; the loops over kModes run every test step once for each row, so the wait
// and template helps are checked by the same code.
struct ModeCase {
  const char* what;
  // Index into the "?" buttons that the probe finds on the messengers screen, in the order it
  // returns them; open_from_screen requires exactly two of them.
  size_t help_button;  // which "?" of the messengers screen
  // Pointer to the app's bool that opens this help; the tests read and compare it through
  // app().*flag.
  bool app::OstrelApp::*flag;
  const char* window;
  const char* title;
  // Returns the help's block table; the drawn texts are checked against it in the same order, and
  // so are the bullet dots.
  std::span<const HelpBlock> (*items)();
  const char* workbook;
  // The expected cells of the workbook's first row, read back from the written file, left to
  // right.
  std::vector<std::string> headings;  // the workbook's first row
};

// Row 0 belongs to the first "?" (wait for reply) and row 1 to the second (template);
// AnExampleThatCannotBeOpened and TheExampleButtonExplainsItself pick rows by these indices.
const ModeCase kModes[] = {
    {"wait for reply",
     0,
     &app::OstrelApp::show_wait_mode_help,
     "mode_help_wait",
     "Режим «Ждать ответа»",
     wait_mode_help_items,
     "пример_ожидание.xlsx",
     {"Телефон", "Приветствие", "Ожидание, мин", "Сообщение"}},
    {"template",
     1,
     &app::OstrelApp::show_template_help,
     "mode_help_tpl",
     "Шаблон (.xlsx)",
     template_mode_help_items,
     "пример_шаблон.xlsx",
     {"Телефон", "Сообщение", "Пауза, сек", "Имя"}},
};

// The window host over the real messengers screen.
class HelpWindows : public ::testing::Test {
 protected:
  // The page draws the real messengers screen so that its "?" buttons exist; the host then draws
  // the dialog windows over it.
  void SetUp() override {
    ui.set_page([this](app::OstrelApp& app) { central::show_messengers(app, ui.fakes().ui); });
  }
  app::OstrelApp& app() { return ui.app(); }
  // The click sets the flag at once, but the window is checked only after two more frames, so a
  // help is never expected to be drawn before then.
  void open_from_screen(const ModeCase& c) {
    const auto helps = ui.driver().probe().find_all("?");
    ASSERT_EQ(helps.size(), 2u);
    ui.driver().click(helps[c.help_button]->id);
    ASSERT_TRUE(app().*c.flag);
    ui.frames(2);
    ASSERT_TRUE(ui.window_drawn(c.window));
  }

  test::WindowsUi ui;
};

// Each close method needs a fresh open because closing clears the flag. The flag is false straight
// after the click, and the window is gone one frame later.
TEST_F(HelpWindows, EachModeHelpOpensFromItsQuestionMarkAndClosesByCrossAndButton) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    for (const char* close : {"×", "Закрыть"}) {
      SCOPED_TRACE(close);
      open_from_screen(c);
      EXPECT_TRUE(ui.text_drawn(c.title));
      ui.click_in(c.window, close);
      EXPECT_FALSE(app().*c.flag) << "cleared in the frame of the click";
      ui.frames(1);
      EXPECT_FALSE(ui.window_drawn(c.window));
    }
  }
}

// The variables help is opened by setting its flag directly, with no button on the screen, and
// then needs two frames before it is drawn.
TEST_F(HelpWindows, TheVariablesHelpClosesByCrossAndButton) {
  for (const char* close : {"×", "Понятно"}) {
    SCOPED_TRACE(close);
    app().show_variables_help = true;
    ui.frames(2);
    ASSERT_TRUE(ui.window_drawn("vars_help"));
    EXPECT_TRUE(ui.text_drawn("Что такое переменные"));
    ui.click_in("vars_help", close);
    EXPECT_FALSE(app().show_variables_help);
    ui.frames(1);
    EXPECT_FALSE(ui.window_drawn("vars_help"));
  }
}

// The link sets the second flag and draws vars_help within the same frame as the click, while the
// mode help's flag stays set. Closing one of the two leaves the other open.
TEST_F(HelpWindows, TheLinkOpensTheVariablesHelpInTheSameFrameBesideTheModeHelp) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    open_from_screen(c);
    ui.click_in(c.window, "Что такое переменные?");
    EXPECT_TRUE(app().show_variables_help);
    EXPECT_TRUE(ui.window_drawn("vars_help")) << "drawn in the frame of the click";
    EXPECT_TRUE(app().*c.flag);
    EXPECT_TRUE(ui.window_drawn(c.window));
    // Each closes on its own.
    ui.click_in("vars_help", "Понятно");
    EXPECT_FALSE(app().show_variables_help);
    EXPECT_TRUE(app().*c.flag);
    ui.click_in(c.window, "×");
    EXPECT_FALSE(app().*c.flag);
  }
}

// The workbook goes under data_dir/Templates; path_from_utf8 turns the Cyrillic file name into a
// path, and path_to_utf8 turns it back for comparison with the fake shell's record of opened
// paths.
TEST_F(HelpWindows, TheExampleButtonWritesAndOpensTheWorkbookOfTheMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    const fs::path book = app().data_dir / "Templates" / core::path_from_utf8(c.workbook);
    open_from_screen(c);
    ui.click_in(c.window, "Пример шаблона");
    // last_error is an optional; it is printed only when it is set, which is exactly when the
    // assertion fails.
    ASSERT_FALSE(app().last_error) << *app().last_error;
    // The fake shell records every open request in order, so back() is the request made by this
    // click.
    ASSERT_FALSE(ui.fakes().shell->opened.empty());
    EXPECT_EQ(ui.fakes().shell->opened.back(), core::path_to_utf8(book));
    EXPECT_TRUE(app().*c.flag) << "the help stays open";
    ui.frames(1);
    EXPECT_TRUE(ui.window_drawn(c.window));

    // inspect_xlsx reads the file back into a JSON-like tree: sheets[0].rows[0] is the first row,
    // and each of its cells holds its value under "v".
    const auto sheets = test::inspect_xlsx(book);
    ASSERT_TRUE(sheets.is_object());
    const auto& first_row = sheets["sheets"][0]["rows"][0];
    ASSERT_EQ(first_row.size(), c.headings.size());
    for (size_t i = 0; i < c.headings.size(); ++i) EXPECT_EQ(first_row[i]["v"], c.headings[i]);
    // Closing here keeps this mode's window from staying open while the next row's help is opened.
    ui.click_in(c.window, "Закрыть");
  }
}

// With fail_open set, the fake shell refuses to open the file. The error joins the app's prefix to
// the fake's reason "no handler", yet the file exists, so it is written before the open is tried.
TEST_F(HelpWindows, AnExampleThatCannotBeOpenedLeavesItsErrorAndTheHelpOpen) {
  ui.fakes().shell->fail_open = true;
  open_from_screen(kModes[1]);
  ui.click_in(kModes[1].window, "Пример шаблона");
  EXPECT_EQ(app().last_error, "Не удалось открыть пример шаблона: no handler");
  EXPECT_TRUE(fs::exists(app().data_dir / "Templates" / core::path_from_utf8(kModes[1].workbook)));
  EXPECT_TRUE(app().show_template_help);
}

// The hint is not drawn before hovering. It is delayed, so the loop advances time in 0.25 s steps,
// at most four of them (one second), and stops as soon as the hint appears.
TEST_F(HelpWindows, TheExampleButtonExplainsItselfOnHover) {
  open_from_screen(kModes[0]);
  constexpr const char* kHint = "Создать и открыть готовый .xlsx-файл";
  EXPECT_FALSE(ui.text_drawn(kHint));
  ASSERT_TRUE(ui.driver().hover("mode_help_wait/Пример шаблона"));
  for (int i = 0; i < 4 && !ui.text_drawn(kHint); ++i) ui.driver().advance(0.25);
  EXPECT_TRUE(ui.text_drawn(kHint));
}

// The expected order is title, every block's text, link, example button and close button, so
// found[i + 1] is the i-th block and found[items + 1] is the link. Only each text's first drawn
// line is checked.
TEST_F(HelpWindows, TheModeHelpDrawsItsItemsInOrderWithBlueDots) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    open_from_screen(c);
    Texts expected{c.title};
    for (const HelpBlock& block : c.items()) expected.push_back(block.text);
    expected.push_back("Что такое переменные?");
    expected.push_back("Пример шаблона");
    expected.push_back("Закрыть");
    const auto found = test::expect_texts_in_order(ui.driver(), c.window, expected);
    ASSERT_EQ(found.size(), expected.size());

    EXPECT_EQ(found[0].lines[0].colour, palette::kDark);
    EXPECT_EQ(found[0].lines[0].font, font(FontFace::Strong, 16));
    // Accent shapes include the example button's fill. The under-6×6 filter keeps only the small
    // dots, which are then paired with the Bullet blocks in order.
    const auto dots = test::rects_in(ui.driver(), c.window, palette::kAccent);
    std::vector<test::DrawnRect> bullets;
    for (const test::DrawnRect& dot : dots)
      if (dot.max.x - dot.min.x < 6 && dot.max.y - dot.min.y < 6) bullets.push_back(dot);
    // Counts the dots used so far; the next Bullet block takes bullets[bullet].
    size_t bullet = 0;
    for (size_t i = 0; i < c.items().size(); ++i) {
      const HelpBlock& block = c.items()[i];
      const test::DrawnText& line = found[i + 1].lines[0];
      SCOPED_TRACE(block.text);
      switch (block.kind) {
        case HelpBlockKind::Heading:
          EXPECT_EQ(line.colour, palette::kAccent);
          EXPECT_EQ(line.font, font(FontFace::Strong, 12.5f));
          break;
        case HelpBlockKind::Paragraph:
          EXPECT_EQ(line.colour, palette::kStrongText);
          EXPECT_EQ(line.font, font(FontFace::Proportional, 13));
          break;
        case HelpBlockKind::Bullet: {
          EXPECT_EQ(line.colour, palette::kStrongText);
          ASSERT_LT(bullet, bullets.size());
          const test::DrawnRect& dot = bullets[bullet++];
          // Radius 2.5: the opaque core is 4 across inside the toolkit's 1-point soft edge.
          EXPECT_NEAR(dot.max.x - dot.min.x, 4, 0.5);
          // The dot sits in the 14-point cell before the text, 1 point above the line's middle.
          EXPECT_NEAR((dot.min.x + dot.max.x) / 2, line.min.x - 7, 1);
          // Example: a line spanning y 100..116 has its middle at 108, so the dot's centre must
          // lie at 107 ± 1.5.
          EXPECT_NEAR((dot.min.y + dot.max.y) / 2, (line.min.y + line.max.y) / 2 - 1, 1.5);
          break;
        }
      }
    }
    // Every small accent dot must have been used by a Bullet block, so no extra dot can appear.
    EXPECT_EQ(bullet, bullets.size()) << "one dot per bullet";
    EXPECT_EQ(found[c.items().size() + 1].lines[0].colour, palette::kAccent) << "the link";
    ui.click_in(c.window, "Закрыть");
  }
}

// The wait help has 8 blocks with 4 bullets and the template help has 7 blocks with 4 bullets.
// This matches the four dots counted in the wait-help screenshot.
TEST_F(HelpWindows, TheItemTablesHoldTheirBlocks) {
  using K = HelpBlockKind;
  const std::vector<K> wait{K::Paragraph, K::Paragraph, K::Heading, K::Bullet,
                            K::Bullet,    K::Bullet,    K::Bullet,  K::Paragraph};
  const std::vector<K> tpl{K::Paragraph, K::Heading, K::Bullet, K::Bullet, K::Bullet, K::Bullet, K::Paragraph};
  std::vector<K> kinds;
  for (const HelpBlock& b : wait_mode_help_items()) kinds.push_back(b.kind);
  EXPECT_EQ(kinds, wait);
  kinds.clear();
  for (const HelpBlock& b : template_mode_help_items()) kinds.push_back(b.kind);
  EXPECT_EQ(kinds, tpl);
  // A plain vertical bar inside the braces.
  EXPECT_EQ(wait_mode_help_items().back().text,
            "В приветствии и сообщении работают переменные {{5}}, {{6}}… (значения колонок E, F…) и спинтакс {а|б}.");
  // Both tables end with the paragraph on variables and spintax.
  EXPECT_EQ(template_mode_help_items().back().text,
            "В сообщении работают переменные {{N}} (значение колонки N) и спинтакс {а|б}.");
}

// The help is opened by its flag and two frames are drawn before the texts are read.
TEST_F(HelpWindows, TheVariablesHelpDrawsItsExample) {
  app().show_variables_help = true;
  ui.frames(2);
  const Texts expected{
      "Что такое переменные",
      "Переменные подставляют в текст данные из столбцов Excel — так каждый получатель видит персональное сообщение.",
      "{{N}} заменяется значением из столбца N (A=1, B=2, C=3, D=4, E=5…).",
      "ПРИМЕР",
      "Столбцы: A=телефон · B=сообщение · D=Имя · E=Город",
      "Шаблон в столбце B:",
      "Здравствуйте, {{4}}! Рады видеть вас из {{5}}.",
      "Что получит адресат (D=Иван, E=Казань):",
      "Здравствуйте, Иван! Рады видеть вас из Казань.",
      "Совет: спинтакс {привет|здравствуйте} выберет случайный вариант для каждого — так сообщения меньше похожи на "
      "спам.",
      "Понятно",
  };
  const auto found = test::expect_texts_in_order(ui.driver(), "vars_help", expected);
  ASSERT_EQ(found.size(), expected.size());
  // Each row gives an index into `expected` with its colour and font. Indices 0, 2, 7 and 10
  // (title, rule, caption and button) are not checked here.
  const struct {
    size_t index;
    ImU32 colour;
    FontFace face;
    float size;
  } looks[] = {
      {1, palette::kStrongText, FontFace::Proportional, 13}, {3, palette::kCaptions, FontFace::Strong, 11},
      {4, palette::kCaptions, FontFace::Proportional, 12},   {5, palette::kBody, FontFace::Proportional, 12.5f},
      {6, palette::kDark, FontFace::Monospace, 12.5f},       {8, palette::kAccent, FontFace::Strong, 12.5f},
      {9, palette::kCaptions, FontFace::Proportional, 12},
  };
  for (const auto& look : looks) {
    SCOPED_TRACE(expected[look.index]);
    EXPECT_EQ(found[look.index].lines[0].colour, look.colour);
    EXPECT_EQ(found[look.index].lines[0].font, font(look.face, look.size));
  }
  // The example lines lie inside the grey panel.
  const auto panels = test::rects_in(ui.driver(), "vars_help", palette::kPanel);
  ASSERT_FALSE(panels.empty());
  const ImRect panel(panels.back().min, panels.back().max);
  // Indices 4..8 are the columns line through the result line; the tip at index 9 lies below the
  // panel.
  for (size_t i = 4; i <= 8; ++i) EXPECT_TRUE(panel.Contains(found[i].lines[0].min)) << expected[i];
  EXPECT_FALSE(panel.Contains(found[9].lines[0].min));
  EXPECT_NEAR(panel.GetWidth(), 372, 1) << "the full content width";
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
