// The recipients card's chip row fits the card at the default and the smallest window: chips
// it has no room for are left out, and the input and "Добавить" stay inside.
#include <gtest/gtest.h>
#include <imgui.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace ostrel::test {
namespace {

class RecipientsRow : public ::testing::Test {
 protected:
  void SetUp() override {
    write_config(dir / "data", quiet_config());
    app = fakes.create();
    ASSERT_TRUE(app);
    app->driver_rx.reset();
  }

  void show(ImVec2 window) {
    ui.set_display_size(window);
    ui.frame(*app, fakes.ui);
    ui.frames(2);
  }

  TempDir dir;
  AppFakes fakes{dir / "data"};
  std::unique_ptr<gui::app::OstrelApp> app;
  UiDriver ui;
};

TEST_F(RecipientsRow, TheInputAndAddStayInTheCard) {
  std::vector<std::string> phones;
  for (int i = 0; i < 47; ++i) phones.push_back(fmt::format("+7(912)345-67-{:02}", i));
  app->set_phones(phones);
  for (const ImVec2 window : {ImVec2(1060, 820), ImVec2(900, 640)}) {
    SCOPED_TRACE(window.x);
    show(window);
    const auto clear = ui.item("Очистить");  // the header's rightmost item ends where the content does
    const auto add = ui.item("Добавить");
    const auto input = ui.item("##phone_input");
    ASSERT_TRUE(clear && add && input) << ui.all_text();
    EXPECT_LE(add->max.x, clear->max.x + 0.5f);
    EXPECT_LT(input->max.x, add->min.x);
    ASSERT_TRUE(ui.has("…  47"));
    EXPECT_LT(ui.item("…  47")->max.x, input->min.x);
    // Every chip drawn ends before the overflow button.
    EXPECT_TRUE(ui.text("+7(912)345-67-00"));
    for (const DrawnText& t : ui.texts())
      if (t.text.starts_with("+7(912)")) EXPECT_LT(t.max.x, ui.item("…  47")->min.x) << t.text;
  }
}

TEST_F(RecipientsRow, ShortEntriesKeepTheirThreeChips) {
  app->set_phones({"@anna", "@boris", "@vera"});
  show(ImVec2(900, 640));
  EXPECT_TRUE(ui.text("@anna"));
  EXPECT_TRUE(ui.text("@vera"));
  EXPECT_FALSE(ui.has("…  3")) << "no overflow while every entry has its chip";
}

TEST_F(RecipientsRow, AnEntryWithoutRoomIsReachedThroughTheOverflow) {
  app->set_phones({"+7(912)345-67-01", "+7(912)345-67-02", "+7(912)345-67-03"});
  show(ImVec2(900, 640));
  EXPECT_FALSE(ui.text("+7(912)345-67-03"));
  ASSERT_TRUE(ui.click("…  3"));
  EXPECT_TRUE(app->show_all_recipients);
}

}  // namespace
}  // namespace ostrel::test
