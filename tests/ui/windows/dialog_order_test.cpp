// The dialogs in front of one another: the one opened last, or clicked last, is in front; the
// ones opened in one frame stack in the host's order. Through the whole window: the top bar's
// buttons open them, clicks go through the toolkit's input queue.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ui/shell_fixture.h"

namespace ostrel::test {
namespace {

class DialogOrder : public ShellTest {
 protected:
  // The dialogs drawn, back to front.
  std::vector<std::string> dialogs_back_to_front() {
    static const std::vector<std::string> kDialogs = {"journal_win", "reports_win", "advanced_win",
                                                      "history_win", "error_win",   "ban_warn"};
    std::vector<std::string> order;
    for (const ImGuiWindow* window : ui().context()->Windows)
      if (window->Active && std::find(kDialogs.begin(), kDialogs.end(), window->Name) != kDialogs.end())
        order.emplace_back(window->Name);
    return order;
  }
  // The window a pointer at `at` is over.
  std::string window_at(ImVec2 at) {
    ui().hover_at(at);
    draw();
    const ImGuiWindow* hovered = ui().context()->HoveredWindow;
    return hovered ? hovered->RootWindow->Name : "";
  }
  ImRect rect_of(const char* name) {
    ImGui::SetCurrentContext(ui().context());
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window ? window->Rect() : ImRect();
  }
};

TEST_F(DialogOrder, TheWindowOpenedOrClickedLastIsInFront) {
  draw();
  ASSERT_TRUE(ui().click("История"));
  draw();
  ASSERT_TRUE(app().show_history);
  ASSERT_TRUE(ui().click("Отчёты"));
  draw();
  draw();
  ASSERT_TRUE(app().show_reports);
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"history_win", "reports_win"}));
  // The reports window lies within the history window: the pointer at its centre is over it.
  const ImRect reports = rect_of("reports_win");
  const ImRect history = rect_of("history_win");
  ASSERT_TRUE(history.Contains(reports.GetCenter()));
  EXPECT_EQ(window_at(reports.GetCenter()), "reports_win");

  // A click on the history window where the reports window leaves it bare brings it forward.
  const ImVec2 bare(history.GetCenter().x, (history.Min.y + reports.Min.y) / 2);
  ASSERT_EQ(window_at(bare), "history_win");
  ui().click_at(bare);
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"reports_win", "history_win"}));
  EXPECT_EQ(window_at(reports.GetCenter()), "history_win");

  // The journal opened now comes in front of both; a click on the main window changes nothing.
  ASSERT_TRUE(ui().click("Журнал"));
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"reports_win", "history_win", "journal_win"}));
  ui().click_at(ImVec2(10, 10));
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"reports_win", "history_win", "journal_win"}));
}

// A dialog's button brings its window in front also when the window is open behind another:
// the reports window hidden wholly behind the history window comes back with «Отчёты», and
// so does the history window with «История».
TEST_F(DialogOrder, ADialogsButtonBringsItsWindowInFrontWhenItIsOpenBehindAnother) {
  draw();
  ASSERT_TRUE(ui().click("История"));
  draw();
  ASSERT_TRUE(ui().click("Отчёты"));
  draw();
  draw();
  const ImRect reports = rect_of("reports_win");
  const ImRect history = rect_of("history_win");
  const ImVec2 bare(history.GetCenter().x, (history.Min.y + reports.Min.y) / 2);
  ASSERT_EQ(window_at(bare), "history_win");
  ui().click_at(bare);
  draw();
  draw();
  ASSERT_EQ(window_at(reports.GetCenter()), "history_win") << "the reports window is behind";

  ASSERT_TRUE(ui().click("Отчёты"));
  draw();
  draw();
  EXPECT_TRUE(app().show_reports);
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"history_win", "reports_win"}));
  EXPECT_EQ(window_at(reports.GetCenter()), "reports_win");

  ASSERT_TRUE(ui().click("История"));
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"reports_win", "history_win"}));
  EXPECT_EQ(window_at(reports.GetCenter()), "history_win");
}

// Windows opened in one frame stack in the host's order, whatever was open before.
TEST_F(DialogOrder, WindowsOpenedTogetherStackInTheHostsOrder) {
  app().show_history = true;
  draw();
  draw();
  app().show_settings = true;
  app().show_journal = true;
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"history_win", "journal_win", "advanced_win"}));
}

// A risk warning asks before a run: the journal a delayed run opens meanwhile stays behind it.
TEST_F(DialogOrder, ARiskWarningStaysInFrontOfWhatARunOpens) {
  app().set_phones({"+79001234567", "+79001234568"});
  app().message = "Здравствуйте!";
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  draw();
  ASSERT_TRUE(app().show_ban_warning);
  app().show_journal = true;
  draw();
  draw();
  EXPECT_EQ(dialogs_back_to_front(), (std::vector<std::string>{"journal_win", "ban_warn"}));
}

}  // namespace
}  // namespace ostrel::test
