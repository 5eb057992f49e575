// The delayed-start controls of the messengers and e-mail bars.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

#include "support/ui/shell_fixture.h"
#include "ui/rules/schedule.h"

namespace ostrel::test {
namespace {

class DelayedStart : public ShellTest {};

TEST_F(DelayedStart, PrefillScheduleCancelAndReopen) {
  // The fake clock reads 2025-06-14 10:30:15.
  draw();
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  EXPECT_EQ(app().schedule_input, "10:30");
  EXPECT_TRUE(ui().text("Запустить в (ЧЧ:ММ)"));
  ASSERT_TRUE(ui().click("Запланировать"));
  ASSERT_TRUE(app().scheduled_start);
  EXPECT_EQ(*app().scheduled_start, local_moment(2025, 6, 15, 10, 30)) << "the current minute gives tomorrow";
  ui().frames(1);
  EXPECT_FALSE(ui().text("Запустить в (ЧЧ:ММ)")) << "the popup closed";
  EXPECT_TRUE(ui().text("Старт в 10:30"));
  ASSERT_TRUE(ui().hover("×"));
  EXPECT_TRUE(ui().text("Отменить отложенный старт"));
  ASSERT_TRUE(ui().click("×"));
  EXPECT_FALSE(app().scheduled_start);

  // A typed time, an invalid one, then the reopened popup keeps the last text.
  ui().frames(1);
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  ASSERT_TRUE(ui().click("##time"));
  ui().key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui().type("24:00");
  ASSERT_TRUE(ui().click("Запланировать"));
  EXPECT_FALSE(app().scheduled_start);
  EXPECT_TRUE(ui().text("Запустить в (ЧЧ:ММ)")) << "stays open";
  EXPECT_EQ(app().schedule_input, "24:00");
  ASSERT_TRUE(ui().click("##time"));
  ui().key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui().type("11:45");
  ASSERT_TRUE(ui().click("Запланировать"));
  ASSERT_TRUE(app().scheduled_start);
  EXPECT_EQ(*app().scheduled_start, local_moment(2025, 6, 14, 11, 45));
  ui().frames(1);
  ASSERT_TRUE(ui().click("×"));
  ui().frames(1);
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  EXPECT_EQ(app().schedule_input, "11:45") << "not the current time";
}

// «Старт рассылки» pressed by hand while a start waits, and the run sends: the chip is gone, the
// control offers «Отложить» again, and the run's end brings no second start.
TEST_F(DelayedStart, AStartByHandTakesTheChipAway) {
  app().set_phones({"+79001234567"});
  app().message = "Привет";
  fakes().engines->broadcast_result = std::vector<core::DeliveryRecord>{{"+79001234567", "", "10:30:20", true}};
  app().scheduled_start = local_moment(2025, 6, 14, 10, 59);
  draw();
  EXPECT_TRUE(ui().text("Старт в 10:59"));
  ASSERT_TRUE(ui().click("Старт рассылки"));
  fakes().threads->run();
  draw();
  draw();
  EXPECT_FALSE(app().running);
  EXPECT_FALSE(app().scheduled_start);
  EXPECT_FALSE(ui().text("Старт в 10:59"));
  EXPECT_TRUE(ui().text("Отложить"));
}

// «Старт рассылки» pressed at 10:58 opens the risk warning; at 10:59, the warning still open,
// the delayed start sends the list. The warning goes with it: confirming it later would send the
// same list again.
TEST_F(DelayedStart, ADelayedStartThatFiresUnderAnOpenRiskWarningSendsTheListOnce) {
  constexpr const char* kConfirm = "Я ознакомился и готов нести ответственность";
  app().set_phones({"+79001234567", "+79007654321"});
  app().message = "Привет";
  fakes().engines->broadcast_result =
      std::vector<core::DeliveryRecord>{{"+79001234567", "", "10:59:05", true}, {"+79007654321", "", "10:59:10", true}};
  app().scheduled_start = local_moment(2025, 6, 14, 10, 59);
  fakes().clock->set(local_moment(2025, 6, 14, 10, 58));
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  ui().frames(1);
  ASSERT_TRUE(ui().text(kConfirm)) << "the risk warning did not open";
  EXPECT_TRUE(fakes().threads->jobs.empty());

  fakes().clock->set(local_moment(2025, 6, 14, 10, 59));
  ui().frames(1);
  ASSERT_EQ(fakes().threads->jobs.size(), 1u) << "the delayed start did not fire";
  fakes().threads->run();
  ui().frames(2);
  ASSERT_FALSE(app().running);
  EXPECT_NE(std::find(app().journal.begin(), app().journal.end(),
                      "Предупреждение перед рассылкой закрыто: отложенный старт уже запустил рассылку по этому "
                      "списку, второй раз она не пойдёт."),
            app().journal.end())
      << ::testing::PrintToString(app().journal);
  // The user comes back to the warning he left open, and confirms it if it is there.
  EXPECT_FALSE(ui().text(kConfirm)) << "the risk warning is still there to be confirmed";
  if (ui().text(kConfirm)) ui().click(kConfirm);
  fakes().threads->run();
  ui().frames(2);
  EXPECT_EQ(fakes().engines->broadcasts.size(), 1u) << "the list was sent twice";
}

// The popup opened from the bar under an open dialog stands above it and takes its clicks.
TEST_F(DelayedStart, ThePopupStandsAboveAnOpenDialog) {
  ui().set_display_size(ImVec2(900, 640));
  app().journal = {"▶ Запуск рассылки…", "[1/3] 79001234567"};
  app().show_journal = true;
  draw();
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(2);
  ImGui::SetCurrentContext(ui().context());
  const ImGuiContext& g = *ui().context();
  ASSERT_EQ(g.OpenPopupStack.Size, 1);
  const ImGuiWindow* popup = g.OpenPopupStack[0].Window;
  const ImGuiWindow* journal = ImGui::FindWindowByName("journal_win");
  ASSERT_TRUE(popup && journal);
  ASSERT_TRUE(popup->Rect().Overlaps(journal->Rect())) << "the popup opens over the journal";
  const auto order = [&](const ImGuiWindow* w) {
    return g.Windows.index_from_ptr(g.Windows.find(const_cast<ImGuiWindow*>(w)));
  };
  EXPECT_GT(order(popup), order(journal));
  ASSERT_TRUE(ui().click("Запланировать"));
  EXPECT_TRUE(app().scheduled_start) << "the click reached the popup";
  EXPECT_TRUE(app().show_journal);
}

TEST_F(DelayedStart, EscapeAndASecondClickClose) {
  draw();
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  EXPECT_TRUE(ui().text("Запустить в (ЧЧ:ММ)"));
  ui().escape();
  ui().frames(1);
  EXPECT_FALSE(ui().text("Запустить в (ЧЧ:ММ)"));
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  EXPECT_TRUE(ui().text("Запустить в (ЧЧ:ММ)"));
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  ui().frames(1);
  EXPECT_FALSE(ui().text("Запустить в (ЧЧ:ММ)"));
}

TEST_F(DelayedStart, EmailTwinHasNoTooltipAndHidesWhileSending) {
  app().section = gui::app::Section::Email;
  app().email_schedule_input = "23:10";
  draw();
  ASSERT_TRUE(ui().click("Отложить"));
  ui().frames(1);
  EXPECT_EQ(app().email_schedule_input, "23:10") << "a typed text is not replaced";
  ASSERT_TRUE(ui().click("Запланировать"));
  ASSERT_TRUE(app().scheduled_email_start);
  EXPECT_EQ(*app().scheduled_email_start, local_moment(2025, 6, 14, 23, 10));
  ui().frames(1);
  EXPECT_TRUE(ui().text("Старт в 23:10"));
  ASSERT_TRUE(ui().hover("×"));
  EXPECT_FALSE(ui().text("Отменить отложенный старт"));
  EXPECT_FALSE(app().scheduled_start) << "the messengers twin is untouched";
  app().email_running = true;
  draw();
  EXPECT_FALSE(ui().text("Старт в 23:10"));
  EXPECT_TRUE(app().scheduled_email_start) << "a stored start stays while a run goes on";
}

}  // namespace
}  // namespace ostrel::test
