// Shortening a text to a width with an ellipsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ui/ui_driver.h"
#include "ui/kit/text.h"

namespace ostrel::test {
namespace {

namespace kit = gui::ui::kit;

TEST(Ellipsized, KeepsWholeCharactersAndDropsTheMarkBeforeTheCut) {
  UiDriver ui;
  ui.frame([] {});
  const kit::TextStyle style{11.5f, 0};
  const std::string text = "Готово · 45 доставлено";
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size(text, style).x), text);
  // Room for "Готово · 4" and the ellipsis.
  const float room = kit::text_size("Готово · 4…", style).x;
  EXPECT_EQ(kit::ellipsized(text, style, room), "Готово · 4…");
  // Room up to the mark: the blank and "·" before the cut go.
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size("Готово · …", style).x), "Готово…");
  EXPECT_EQ(kit::ellipsized(text, style, 1), "…");
  const float ellipsis = kit::text_size("…", style).x;
  for (float w = 1; w < kit::text_size(text, style).x; w += 7)
    EXPECT_LE(kit::text_size(kit::ellipsized(text, style, w), style).x, std::max(w, ellipsis)) << w;
}

}  // namespace
}  // namespace ostrel::test
