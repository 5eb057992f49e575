// A popover opened inside a scope that zeroes the window padding (a card's child area) keeps
// the theme's padding: its content does not touch the popup's frame.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "support/ui/ui_driver.h"
#include "ui/kit/popover.h"
#include "ui/kit/widgets.h"

namespace ostrel::test {
namespace {

namespace kit = gui::ui::kit;
namespace widgets = gui::ui::widgets;

TEST(PopoverPadding, ContentKeepsTheThemePaddingInsideAZeroPaddingCard) {
  UiDriver ui;
  // Read before the frame. It must be positive, or zero padding inside the popup could not be told
  // apart from the theme's.
  const ImVec2 theme_padding = ImGui::GetStyle().WindowPadding;
  ASSERT_GT(theme_padding.x, 0.0f);
  ui.frame([] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // The card's child area is opened with zero window padding, and the popover is begun inside
    // it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("card", ImVec2(400, 300));
    const widgets::Response button = widgets::secondary_button("Шаблоны ▾");
    if (kit::begin_popover(ImGui::GetID("menu"), button.min, button.max, button.clicked, 230)) {
      widgets::secondary_button("Промо-акция");
      kit::end_popover();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::End();
  });
  ASSERT_TRUE(ui.click("Шаблоны ▾"));
  // Two frames after the click let the popup be laid out before it is inspected.
  ui.frames(2);
  const auto entry = ui.item("Промо-акция");
  ASSERT_TRUE(entry);
  const ImGuiWindow* popup = ImGui::FindWindowByName(entry->window.c_str());
  ASSERT_NE(popup, nullptr);
  // The popup has the theme's padding, and the entry sits at least that far from the popup's top
  // left corner on both axes.
  EXPECT_FLOAT_EQ(popup->WindowPadding.x, theme_padding.x);
  EXPECT_GE(entry->min.x - popup->Pos.x, theme_padding.x);
  EXPECT_GE(entry->min.y - popup->Pos.y, theme_padding.y);
}

}  // namespace
}  // namespace ostrel::test
