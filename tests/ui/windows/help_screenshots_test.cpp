// The messenger risk warning and the wait-for-reply help in the real window on both
// renderers: the red triangle with its white mark, the pale red panel, the wide confirm
// button, the blue bullet dots.
#include <gtest/gtest.h>

#include "support/ui/screenshot_test.h"

namespace ostrel::test {
namespace {

using HelpScreenshots = RendererScreenshots;

TEST_P(HelpScreenshots, TheMessengerWarningShowsItsTrianglePanelAndConfirmButton) {
  // 1060 × 820 points: the warning is 460 wide (300..760), its content 412 (324..736).
  const Pixels px = render("ban_warning");
  ASSERT_EQ(px.width, 1060);
  EXPECT_TRUE(near(px.at(40, 40), rgb_hex(0xF4F6FA), 1)) << hex_text(px.at(40, 40));
  // The triangle in the 30 × 30 cell at the start of the header row (about 340 points), no
  // red elsewhere on that row, and the white "!" inside it.
  EXPECT_GT(px.count_near(rgb_hex(0xC4574E), 8, 324, 180, 354, 260), 250);
  EXPECT_EQ(px.count_near(rgb_hex(0xC4574E), 8, 354, 180, 760, 260), 0);
  EXPECT_GE(px.count_near(rgb_hex(0xFFFFFF), 60, 337, 218, 343, 234), 5) << "the mark";
  // The pale red panel across the content width.
  EXPECT_GT(px.count_near(rgb_hex(0xFBEEEC), 2, 300, 240, 760, 340), 15000);
  EXPECT_TRUE(near(px.at(330, 300), rgb_hex(0xFBEEEC), 2)) << hex_text(px.at(330, 300));
  // The confirm button: accent blue, 412 × 42.
  EXPECT_GT(px.count_near(rgb_hex(0x2A6FDB), 2, 300, 480, 760, 620), 14000);
}

TEST_P(HelpScreenshots, TheWaitModeHelpShowsItsBlueDotsAndButtons) {
  // The help is 420 wide (320..740), its content 372 (344..716).
  const Pixels px = render("help_wait_mode");
  ASSERT_EQ(px.width, 1060);
  EXPECT_TRUE(near(px.at(330, 400), rgb_hex(0xFFFFFF), 1)) << "frame fill: " << hex_text(px.at(330, 400));
  // Four dots in the bullet column, left of the bullet texts (below the blue heading).
  int dots = 0;
  for (int y = 360; y < 470; ++y) {
    const bool blue = near(px.at(351, y), rgb_hex(0x2A6FDB), 60);
    if (blue && !near(px.at(351, y - 1), rgb_hex(0x2A6FDB), 60)) ++dots;
  }
  EXPECT_EQ(dots, 4);
  EXPECT_LT(px.count_near(rgb_hex(0x2A6FDB), 60, 344, 360, 358, 470), 120) << "small dots only";
  // The accent "Пример шаблона" button and the white "Закрыть" at the right end.
  EXPECT_GT(px.count_near(rgb_hex(0x2A6FDB), 2, 344, 540, 530, 610), 3000);
  EXPECT_EQ(px.count_near(rgb_hex(0x2A6FDB), 2, 600, 540, 716, 610), 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, HelpScreenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
