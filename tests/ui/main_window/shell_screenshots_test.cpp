// The shell in the real window on both renderers: panel widths and heights, the selected row,
// the start button's blue, its halo and shadow, the stop button and the retry button.
#include <gtest/gtest.h>

#include "support/ui/screenshot_test.h"

namespace ostrel::test {
namespace {

// Expected fills: the page behind the cards, the card fill, and the selected sidebar row's fill.
// The pixel probes below compare against these.
constexpr uint32_t kPage = 0xF4F6FA, kWhite = 0xFFFFFF, kSelected = 0xEAF1FC;

class ShellScreenshots : public ScreenshotTest {
 protected:
  // Every test samples fixed pixel coordinates, so the capture must be the default 1060 × 820
  // window. A wrong size is reported, but the pixels are still returned.
  Pixels render(const char* state) {
    Pixels px = ScreenshotTest::render(state);
    EXPECT_EQ(px.width, 1060);
    EXPECT_EQ(px.height, 820);
    return px;
  }

  // The panels every section has: sidebar 232 wide (card 12..226), top bar 68 high (card 12..66).
  static void expect_frame(const Pixels& px, int sidebar) {
    // The x probes are offsets from the sidebar width, so the same checks fit the expanded and
    // collapsed sidebars. With 232: the card probe is at x 224, inside 12..226; the margin probe
    // at 229 lies between 226 and 232; page at 238; top bar card at 252.
    expect_pixels(px, {
                          {"sidebar card", sidebar - 8, 600, kWhite, 1},
                          {"sidebar's right margin", sidebar - 3, 600, kPage, 1},
                          {"page left of the top bar", sidebar + 6, 40, kPage, 1},
                          {"top bar card", sidebar + 20, 40, kWhite, 1},
                          {"above the top bar", 600, 6, kPage, 1},
                          {"top bar's last row", 600, 64, kWhite, 1},
                          {"below the top bar", 600, 67, kPage, 1},
                      });
  }
};

// Idle state: the first row is selected at y 117, the next row at 167 is white. The strip card
// ends before y 136, and the status bar card spans roughly 746..812.
TEST_P(ShellScreenshots, MessengersIdle) {
  const Pixels px = render("shell_messengers_idle");
  expect_frame(px, 232);
  expect_pixels(px, {
                        {"selected row", 200, 117, kSelected, 1},
                        {"row below it", 200, 167, kWhite, 1},
                        {"strip card", 600, 80, kWhite, 1},
                        {"strip's last row", 600, 130, kWhite, 1},
                        {"below the strip", 600, 136, kPage, 1},
                        {"above the status bar", 600, 746, kPage, 1},
                        {"status bar card", 600, 752, kWhite, 1},
                        {"status bar's last row", 600, 806, kWhite, 1},
                        {"below the status bar", 600, 812, kPage, 1},
                        {"start button's blue", 1000, 770, 0x2555D6, 3},
                    });
  // The warm halo in the lower left corner, the blue shadow under the button.
  const Rgb halo = px.at(853, 796), blue = px.at(1000, 770);
  // A warm tint must sit in that corner. Its red must beat the button blue's red by over 100, and
  // its green by over 40.
  EXPECT_GT(halo.r, blue.r + 100) << hex_text(halo);
  EXPECT_GT(halo.g, blue.g + 40) << hex_text(halo);
  const Rgb shadow = px.at(935, 804);
  // Blue must exceed red by more than 8, so the shadow under the button is tinted blue, not grey.
  EXPECT_GT(shadow.b - shadow.r, 8) << hex_text(shadow);
}

TEST_P(ShellScreenshots, MessengersRunningAndDone) {
  const Pixels running = render("shell_messengers_running");
  // While running, the stop button takes the start button's place. The progress track is checked
  // by counting pixels near its filled and empty colours in one box.
  expect_pixels(running, {{"stop button", 1000, 770, 0x16233A, 2}});
  // The track and its filled part (4 of 10).
  EXPECT_GT(running.count_near(rgb_hex(0x2A6FDB), 4, 380, 760, 700, 772), 100);
  EXPECT_GT(running.count_near(rgb_hex(0xE3E8F0), 4, 380, 760, 700, 772), 100);

  const Pixels done = render("shell_messengers_done");
  expect_pixels(done, {{"start button's blue", 1000, 770, 0x2555D6, 3}});
  EXPECT_GT(done.count_near(rgb_hex(0xFBEEEC), 2, 250, 750, 1040, 808), 1000) << "the retry button";
}

// The collapsed sidebar is 74 wide, so the frame probes shift left. The third row, Websites, is
// the selected one here.
TEST_P(ShellScreenshots, CollapsedSidebar) {
  const Pixels px = render("shell_collapsed");
  expect_frame(px, 74);
  expect_pixels(px, {{"selected row (Websites)", 25, 217, kSelected, 1}, {"other row", 25, 117, kWhite, 1}});
}

TEST_P(ShellScreenshots, EverySection) {
  for (const char* state : {"shell_email", "shell_websites", "shell_autoresponder", "shell_settings", "shell_banner"}) {
    SCOPED_TRACE(state);
    const Pixels px = render(state);
    expect_frame(px, 232);
  }
  const Pixels soon = render("shell_autoresponder");
  // The autoresponder section has no status bar, so the page colour shows at y 780.
  expect_pixels(soon, {{"selected row", 200, 267, kSelected, 1}, {"no status bar", 600, 780, kPage, 1}});
  EXPECT_GT(soon.count_near(rgb_hex(kWhite), 0, 380, 300, 900, 480), 50000) << "the coming-soon card";
  const Pixels banner = render("shell_banner");
  // The banner's card reuses the selected-row fill, counted below the strip.
  EXPECT_GT(banner.count_near(rgb_hex(kSelected), 1, 244, 134, 1040, 200), 20000) << "the banner's card";
}

// Each test runs once per renderer, and the parameter string names the instance.
INSTANTIATE_TEST_SUITE_P(Renderers, ShellScreenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
