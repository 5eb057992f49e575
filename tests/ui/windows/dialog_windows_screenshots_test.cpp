// The dialog windows in the real window on both renderers: the white frame with its shadow
// over the page, the journal's inner panel with its coloured lines, the SMTP test's red panel.
#include <gtest/gtest.h>

#include "support/ui/screenshot_test.h"

namespace ostrel::test {
namespace {

using DialogScreenshots = RendererScreenshots;

TEST_P(DialogScreenshots, TheJournalFloatsWhiteWithItsPanelAndColouredLines) {
  // 1060 × 820 points: the journal is 640 × 560, centred (210..850, 130..690).
  const Pixels px = render("journal_window");
  ASSERT_EQ(px.width, 1060);
  EXPECT_TRUE(near(px.at(40, 40), rgb_hex(0xF4F6FA), 1)) << hex_text(px.at(40, 40));
  EXPECT_TRUE(near(px.at(220, 400), rgb_hex(0xFFFFFF), 1)) << "frame fill: " << hex_text(px.at(220, 400));
  EXPECT_TRUE(near(px.at(700, 260), rgb_hex(0xF8FAFC), 1)) << "inner panel: " << hex_text(px.at(700, 260));
  // The shadow falls below the frame, darker than the page.
  const Rgb below = px.at(530, 700);
  EXPECT_LT(int(below.r) + below.g + below.b, 0xF4 + 0xF6 + 0xFA - 12) << hex_text(below);
  // Red refusals and blue successes among the lines.
  EXPECT_GT(px.count_near(rgb_hex(0xC4574E), 40, 234, 198, 826, 608), 40);
  EXPECT_GT(px.count_near(rgb_hex(0x2A6FDB), 40, 234, 198, 826, 608), 40);
}

TEST_P(DialogScreenshots, AFailedSmtpTestShowsItsRedPanel) {
  const Pixels px = render("smtp_settings_window_failed_test");
  ASSERT_EQ(px.width, 1060);
  // The window is 440 wide (310..750); the panel lies in the form's lower part.
  EXPECT_GT(px.count_near(rgb_hex(0xFBEEEC), 2, 310, 400, 750, 660), 2000);
  EXPECT_GT(px.count_near(rgb_hex(0xC4574E), 40, 310, 400, 750, 660), 40);
}

INSTANTIATE_TEST_SUITE_P(Renderers, DialogScreenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
