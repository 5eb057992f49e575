// Shortening a text to a width with an ellipsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  // Room for "Готово · 4" and the ellipsis: a number is not cut, so it goes whole.
  const float room = kit::text_size("Готово · 4…", style).x;
  EXPECT_EQ(kit::ellipsized(text, style, room), "Готово…");
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size("Готово · 45 дост…", style).x), "Готово · 45 дост…");
  // Room up to the mark: the blank and "·" before the cut go.
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size("Готово · …", style).x), "Готово…");
  EXPECT_EQ(kit::ellipsized(text, style, 1), "…");
  const float ellipsis = kit::text_size("…", style).x;
  for (float w = 1; w < kit::text_size(text, style).x; w += 7)
    EXPECT_LE(kit::text_size(kit::ellipsized(text, style, w), style).x, std::max(w, ellipsis)) << w;
}

// A run's figures: the cut falls between figures, never inside one, and takes a figure's sign
// with it. At every width each number left is one of the text's, whole.
TEST(Ellipsized, NeverEndsInsideAFigure) {
  UiDriver ui;
  ui.frame([] {});
  const kit::TextStyle style{11.5f, 0};
  const std::string text = "✓ 2389 · ✗ 2 · ? 1 · → 88";
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size(text, style).x - 1), "✓ 2389 · ✗ 2 · ? 1…");
  EXPECT_EQ(kit::ellipsized(text, style, kit::text_size("✓ 23…", style).x), "…");
  const auto numbers = [](const std::string& s) {
    std::vector<std::string> out;
    std::string n;
    for (const char c : s + " ") {
      if (c >= '0' && c <= '9') {
        n += c;
      } else if (!n.empty()) {
        out.push_back(n);
        n.clear();
      }
    }
    return out;
  };
  const std::vector<std::string> all = numbers(text);
  for (float w = 1; w < kit::text_size(text, style).x; w += 3) {
    const std::string shown = kit::ellipsized(text, style, w);
    const std::vector<std::string> kept = numbers(shown);
    ASSERT_LE(kept.size(), all.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], all[i]) << shown;
    EXPECT_FALSE(shown.ends_with("→…") || shown.ends_with("✗…") || shown.ends_with("?…")) << shown;
  }
}

}  // namespace
}  // namespace ostrel::test
