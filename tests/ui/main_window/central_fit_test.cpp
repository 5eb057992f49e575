// The messengers body fits the window at the default size, also with the error card or the
// update banner above it: no scroll bar, and the editor card's bottom edge is drawn.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ui/shell_fixture.h"

namespace ostrel::test {
namespace {

class CentralFit : public ShellTest {};

TEST_F(CentralFit, TheEditorCardFitsWithACardAbove) {
  std::vector<std::string> phones;
  for (int i = 0; i < 47; ++i) phones.push_back("+7900000" + std::to_string(1000 + i));
  app().set_phones(phones);
  app().message = "Здравствуйте! Мы открыли новую точку на Тверской, 18. В честь открытия — до воскресенья скидка 25%.";
  const struct {
    const char* name;
    bool error, banner;
  } cases[] = {{"plain", false, false}, {"error card", true, false}, {"update banner", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().last_error.reset();
    app().update_available.reset();
    if (c.error)
      app().last_error =
          "session not created: This version of ChromeDriver only supports Chrome version 114\n"
          "Current browser version is 120.0.6099.109";
    if (c.banner) {
      app().update_available.emplace();
      app().update_available->version = "0.2.0";
      app().update_available->url = "https://example.org/velisto-0.2.0.zip";
    }
    for (int i = 0; i < 6; ++i) draw();  // the banner takes its height over a few frames
    ImGui::SetCurrentContext(ui().context());
    const ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->ScrollMax.y, 0.0f) << "no scroll bar";
    // The editor card: the white shape around the message field.
    const auto field = ui().item("##message_text");
    ASSERT_TRUE(field);
    std::optional<DrawnRect> card;
    for (const DrawnRect& r : ui().rects_of(rgb_colour(0xFFFFFF)))
      if (r.min.y < field->min.y && r.max.y > field->max.y && r.min.x < field->min.x && r.max.x > field->max.x &&
          (!card || r.max.y - r.min.y < card->max.y - card->min.y))
        card = r;
    ASSERT_TRUE(card);
    EXPECT_LE(card->max.y, central->InnerClipRect.Max.y) << "the card's bottom edge is inside the body";
  }
}

// The settings section's card ends inside the window, with no scroll bar around it where the
// page fits, at the default size and at the smallest.
TEST_F(CentralFit, TheSettingsCardEndsInsideTheWindow) {
  app().section = gui::app::Section::Settings;
  for (const ImVec2 window : {ImVec2(1060, 820), ImVec2(900, 640)}) {
    SCOPED_TRACE(window.y);
    ui().set_display_size(window);
    draw();
    draw();
    draw();
    ImGui::SetCurrentContext(ui().context());
    for (ImGuiWindow* w : ui().context()->Windows)
      if (w->Active && std::string_view(w->Name).starts_with("##central") &&
          std::string_view(w->Name).find("settings_page") == std::string_view::npos)
        EXPECT_EQ(w->ScrollMax.y, 0.0f) << w->Name << " scrolls";
    const ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    const auto save = ui().item("Сохранить настройки");
    ASSERT_TRUE(save);
    // The card: the white shape with its border around the page.
    std::optional<DrawnRect> card;
    for (const DrawnRect& r : ui().rects_of(rgb_colour(0xFFFFFF)))
      if (r.layer.find("central") != std::string::npos && r.min.y < save->min.y && r.max.x > save->max.x &&
          (!card || r.max.y - r.min.y > card->max.y - card->min.y))
        card = r;
    ASSERT_TRUE(card);
    EXPECT_LE(card->max.y, central->InnerClipRect.Max.y) << "the card's bottom edge is inside the window";
  }
}

}  // namespace
}  // namespace ostrel::test
