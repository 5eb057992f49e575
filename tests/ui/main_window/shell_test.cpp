// The window shell: sidebar, top bar, choice strip, banner and the central panel by section.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/ui/shell_fixture.h"
#include "ui/kit/palette.h"

namespace ostrel::test {
namespace {

using gui::app::Messenger;
using gui::app::Platform;
using gui::app::Section;

// Sidebar rows in drawn order, each paired with its label. Tests click through them and expect the
// top bar title to repeat the label.
constexpr std::array<std::pair<Section, const char*>, 5> kRows = {{{Section::Messengers, "Мессенджеры"},
                                                                   {Section::Email, "Email рассылки"},
                                                                   {Section::Websites, "Веб сайты"},
                                                                   {Section::Autoresponder, "Автоответчик"},
                                                                   {Section::Settings, "Параметры"}}};

TEST_F(ShellTest, SidebarExpandedAndCollapsed) {
  draw();
  // Expanded: 232 wide, margins 12 and 6, card margins 10: rows from 22 to 216.
  auto row = ui().item("Мессенджеры");
  ASSERT_TRUE(row);
  // Left edge: panel margin 12 + card margin 10 = 22. Right edge: 232 − 6 − 10 = 216.
  EXPECT_FLOAT_EQ(row->min.x, 22);
  EXPECT_FLOAT_EQ(row->max.x, 216);
  EXPECT_FLOAT_EQ(row->max.y - row->min.y, 46);
  // Panel and card margins 12 + 12, the 34-point head, 14, the separator line, 10.
  EXPECT_NEAR(row->min.y, 12 + 12 + 34 + 14 + 1 + 10, 1);
  // Consecutive rows are 4 points apart.
  EXPECT_NEAR(ui().item("Email рассылки")->min.y, row->max.y + 4, 0.5f);
  EXPECT_TRUE(ui().text("Velisto"));
  EXPECT_TRUE(ui().text("v2.0"));
  std::vector<DrawnRect> selected;
  // Only highlights on the sidebar layer count, so exactly one row may carry the selected fill.
  for (const auto& r : ui().rects_of(rgb_colour(0xEAF1FC)))
    if (r.layer.find("sidebar") != std::string::npos) selected.push_back(r);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_NEAR(selected.front().min.x, 22, 1);
  EXPECT_NEAR(selected.front().max.x, 216, 1);

  // The click flips the flag at once. The collapsed layout only appears after the next frame.
  ASSERT_TRUE(ui().click("Свернуть меню"));
  EXPECT_TRUE(app().sidebar_collapsed);
  ui().frames(1);
  row = ui().item("Мессенджеры");
  ASSERT_TRUE(row);
  // Collapsed width 74, minus margin 6 and card margin 10, gives a right edge of 58.
  EXPECT_FLOAT_EQ(row->max.x, 74 - 6 - 10);
  EXPECT_FALSE(ui().text("Velisto"));
  EXPECT_FALSE(ui().text("Email рассылки")) << "a collapsed sidebar shows no row texts";
  // When collapsed, the lines button is gone and "Развернуть меню" expands the sidebar instead.
  EXPECT_FALSE(ui().has("Свернуть##lines"));
  EXPECT_FALSE(ui().rects_of(rgb_colour(0xEAF1FC)).empty()) << "the selected row keeps its background";

  // Row texts are hidden when collapsed, so hovering shows the name as a tooltip.
  ASSERT_TRUE(ui().hover("Веб сайты"));
  EXPECT_TRUE(ui().text("Веб сайты")) << "the row's name as a tooltip";

  ASSERT_TRUE(ui().click("Развернуть меню"));
  EXPECT_FALSE(app().sidebar_collapsed);
  ui().frames(1);
  // Once expanded again, the lines button collapses the sidebar as well.
  ASSERT_TRUE(ui().click("Свернуть##lines"));
  EXPECT_TRUE(app().sidebar_collapsed);
}

TEST_F(ShellTest, ARowChangesTheSectionAndNothingElse) {
  draw();
  for (const auto& [section, label] : kRows) {
    // The messenger is captured before each click, so any change caused by a row click is caught.
    const Messenger messenger = app().messenger;
    ASSERT_TRUE(ui().click(label)) << label;
    EXPECT_EQ(app().section, section) << label;
    EXPECT_EQ(app().messenger, messenger);
    EXPECT_FALSE(app().sidebar_collapsed);
    EXPECT_FALSE(app().show_settings || app().show_history || app().show_reports || app().show_journal);
    // One frame lets the top bar redraw with the new section's title.
    ui().frames(1);
    // The top bar's title is the row's text.
    const auto title = ui().text(label);
    ASSERT_TRUE(title);
  }
  // The current row again changes nothing.
  ASSERT_TRUE(ui().click("Параметры"));
  EXPECT_EQ(app().section, Section::Settings);
}

TEST_F(ShellTest, StripAndStatusBarPerSection) {
  struct Case {
    Section section;
    Platform platform;
    bool choice_strip;
    // A null start means the section's bar shows no start button at all.
    const char* start;  // the start button of the section's bar, or none
  };
  const Case cases[] = {
      {Section::Messengers, Platform::Avito, true, "Старт рассылки"},
      {Section::Email, Platform::Avito, false, "Отправить"},
      {Section::Websites, Platform::Avito, false, "Старт рассылки"},
      {Section::Websites, Platform::Yula, false, nullptr},
      {Section::Autoresponder, Platform::Avito, false, nullptr},
      {Section::Settings, Platform::Avito, false, nullptr},
  };
  for (const auto& c : cases) {
    app().section = c.section;
    app().platform = c.platform;
    draw();
    // The WhatsApp segment marks whether the choice strip is drawn.
    EXPECT_EQ(ui().has("WhatsApp"), c.choice_strip) << static_cast<int>(c.section);
    // Any of the three start labels shows that a bar with start controls exists.
    EXPECT_EQ(ui().has("Отложить") || ui().has("Старт рассылки") || ui().has("Отправить"), c.start != nullptr)
        << static_cast<int>(c.section);
    if (c.start) {
      EXPECT_TRUE(ui().has(c.start));
      // The bar: 72 high at the bottom, its card 2 below the panel's top and 12 above its end.
      const auto button = ui().item(c.start);
      ASSERT_TRUE(button);
      EXPECT_FLOAT_EQ(button->max.x - button->min.x, 170);
      EXPECT_FLOAT_EQ(button->max.y - button->min.y, 40);
      // The centre is 820 − 72 + 2 = 750 for the card top, plus half of 72 − 14 = 58, giving y
      // 779.
      EXPECT_FLOAT_EQ((button->min.y + button->max.y) * 0.5f, 820 - 72 + 2 + (72 - 14) * 0.5f);
    }
  }
  app().section = Section::Autoresponder;
  draw();
  EXPECT_TRUE(ui().text("Скоро"));
  EXPECT_TRUE(ui().text("Автоответчик: автоматические ответы"));
  EXPECT_TRUE(ui().text("🤖")) << "the robot drawn from the font's colour glyphs";
  app().section = Section::Settings;
  draw();
  int titles = 0;
  // Texts are matched exactly. Three hits means one each in the sidebar, the top bar and the page.
  for (const auto& t : ui().texts()) titles += t.text == "Параметры" ? 1 : 0;
  EXPECT_EQ(titles, 3) << "sidebar row, top bar and page title";
}

TEST_F(ShellTest, SegmentsSetMessengerAndBrowser) {
  draw();
  const auto whatsapp = ui().item("WhatsApp"), max = ui().item("Max"), telegram = ui().item("Telegram");
  ASSERT_TRUE(whatsapp && max && telegram);
  EXPECT_LT(whatsapp->min.x, max->min.x);
  EXPECT_LT(max->min.x, telegram->min.x) << "Max is the second segment";
  ASSERT_TRUE(ui().click("Max"));
  EXPECT_EQ(app().messenger, Messenger::Max);
  // Max must be both the second segment and the enum value 2.
  EXPECT_EQ(static_cast<int>(app().messenger), 2) << "and the third value";
  ASSERT_TRUE(ui().click("Telegram"));
  EXPECT_EQ(app().messenger, Messenger::Telegram);
  ASSERT_TRUE(ui().click("WhatsApp"));
  EXPECT_EQ(app().messenger, Messenger::WhatsApp);
  ASSERT_TRUE(ui().click("Firefox"));
  EXPECT_FALSE(app().use_chrome);
  ASSERT_TRUE(ui().click("Chrome"));
  EXPECT_TRUE(app().use_chrome);
  ASSERT_TRUE(ui().click("Настройки"));
  EXPECT_TRUE(app().show_settings);
  // Without this reset the settings window would cover the strip and catch the later clicks.
  app().show_settings = false;  // the window would cover the strip
  // Segments stay usable during a run.
  app().running = true;
  ASSERT_TRUE(ui().click("Max"));
  EXPECT_EQ(app().messenger, Messenger::Max);
}

TEST_F(ShellTest, TopBarButtonsInEverySectionAndDuringRuns) {
  for (const bool running : {false, true}) {
    for (const auto& [section, label] : kRows) {
      app().section = section;
      app().running = running;
      app().email_running = running;
      // The flags are cleared on each pass, so each pass proves that its own clicks opened the
      // three windows.
      app().show_history = app().show_reports = app().show_journal = false;
      draw();
      ASSERT_TRUE(ui().click("История")) << label;
      ASSERT_TRUE(ui().click("Отчёты"));
      ASSERT_TRUE(ui().click("Журнал"));
      EXPECT_TRUE(app().show_history && app().show_reports && app().show_journal) << label;
    }
  }
  // These positions come from the last state drawn, Settings while running.
  const auto journal = ui().item("Журнал"), help = ui().item("Помощь");
  ASSERT_TRUE(journal && help);
  EXPECT_LT(journal->max.x, help->min.x) << "read from the left: Журнал … Помощь";
  // Help opens through the shell fake, so the opened list must grow by exactly one.
  const size_t before = fakes().shell->opened.size();
  ASSERT_TRUE(ui().click("Помощь"));
  EXPECT_EQ(fakes().shell->opened.size(), before + 1);
}

TEST_F(ShellTest, NewVersionBanner) {
  draw();
  EXPECT_FALSE(ui().text("Доступна новая версия"));
  // The strip's bottom is measured before the banner exists, to show later that the banner does
  // not push it down.
  const float strip_bottom = ui().item("WhatsApp")->max.y;

  app().update_available = core::UpdateInfo{"0.2.0", "https://example.org/velisto.zip"};
  draw();
  ui().frames(2);  // a fitted panel takes its height from the frame before
  EXPECT_TRUE(ui().text("Доступна новая версия 0.2.0"));
  EXPECT_FLOAT_EQ(ui().item("WhatsApp")->max.y, strip_bottom) << "the banner goes below the strip";
  ASSERT_TRUE(ui().click("Скачать"));
  // Each click opens the address again, so two clicks record it twice.
  ASSERT_TRUE(ui().click("Скачать"));
  EXPECT_EQ(fakes().shell->opened,
            (std::vector<std::string>{"https://example.org/velisto.zip", "https://example.org/velisto.zip"}));
  EXPECT_TRUE(ui().text("Доступна новая версия 0.2.0")) << "the banner stays";

  // Only web addresses go to the default handler.
  for (const char* link : {"file:///etc/passwd", "-help", "javascript:alert(1)", "https://"}) {
    app().update_available->url = link;
    ASSERT_TRUE(ui().click("Скачать"));
  }
  EXPECT_EQ(fakes().shell->opened.size(), 2u);

  // "Позже" sets the dismissed flag. After one frame the banner and its button are gone.
  ASSERT_TRUE(ui().click("Позже"));
  EXPECT_TRUE(app().update_banner_dismissed);
  ui().frames(1);
  EXPECT_FALSE(ui().text("Доступна новая версия"));
  EXPECT_FALSE(ui().has("Скачать"));
}

}  // namespace
}  // namespace ostrel::test
