// The kit page headless: every control is there to be found by its label, and the open
// picker shows its thirty emoji.
#include <gtest/gtest.h>
#include <imgui.h>

#include "support/ui/kit_page.h"
#include "support/ui/ui_driver.h"
#include "ui/kit/emoji.h"

namespace ostrel::test {
namespace {

TEST(KitPage, EveryControlIsDrawnAndFoundByItsLabel) {
  UiDriver ui;
  gui::testing::KitPage page;
  page.open_picker = true;
  ui.frame([&] { gui::testing::draw_kit_page(page); });
  ui.frames(2);
  for (const char* label : {"Добавить", "Журнал", "Импорт", "Выбрать шаблон…", "Очистить", "?", "WhatsApp", "Telegram",
                            "Max", "Старт рассылки", "Эмодзи", gui::testing::kKitMessageField})
    EXPECT_TRUE(ui.has(label)) << label;
  for (const auto& e : gui::ui::emoji::list()) EXPECT_TRUE(ui.has(e.text)) << e.uri;
  EXPECT_TRUE(ui.text("12:04"));
  ui.click("Max");  // disabled
  EXPECT_EQ(page.segment, 1u);
  ui.click("WhatsApp");
  EXPECT_EQ(page.segment, 0u);
}

}  // namespace
}  // namespace ostrel::test
