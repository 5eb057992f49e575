// The widget kit's page in the real window, on both renderers: the preset fills and borders,
// the segment, the start button's blue, halo and shadow, and the colour pixels of emoji in the
// open picker and in the preview bubble.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/processes/gui_process.h"
#include "support/ui/kit_page.h"
#include "support/ui/screenshots.h"

namespace ostrel::test {
namespace {

using gui::testing::kAccentAt;

struct Probe {
  const char* place;
  ImVec2 at;
  uint32_t colour;
  int tolerance;
};

// Pixels whose channels differ a lot: the colours of emoji pictures, not the greys and blues
// of the page.
int colourful(const Pixels& px, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = px.at(x, y);
      const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
      if (hi - lo > 90 && c.r > c.b) n += 1;  // warm and saturated: blues are the page's own
    }
  return n;
}

class KitScreenshot : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }
  XvfbDisplay display_;
};

TEST_P(KitScreenshot, PresetsSegmentStartButtonAndEmojiLookRight) {
  const Screenshot shot = render_screenshot(display_, "kit_page", GetParam());
  ASSERT_EQ(shot.status, 0) << shot.output;
  ASSERT_TRUE(shot.pixels) << shot.png;
  const Pixels& px = *shot.pixels;
  using gui::testing::kGhostAt, gui::testing::kOutlineAt, gui::testing::kSecondaryAt, gui::testing::kSegmentAt,
      gui::testing::kSmallAt, gui::testing::kStartAt, gui::testing::kStartSize;
  const Probe probes[] = {
      {"page", ImVec2(950, 700), 0xF4F6FA, 1},
      {"card", ImVec2(800, 200), 0xFFFFFF, 1},
      {"accent fill", kAccentAt + ImVec2(5, 17), 0x2A6FDB, 2},
      {"ghost: no fill", kGhostAt + ImVec2(3, 16), 0xFFFFFF, 1},
      {"secondary fill", kSecondaryAt + ImVec2(5, 17), 0xFFFFFF, 1},
      {"secondary border", kSecondaryAt + ImVec2(0, 17), 0xE3E8F0, 10},
      {"outline accent fill", kOutlineAt + ImVec2(5, 16), 0xFFFFFF, 1},
      {"outline accent border", kOutlineAt + ImVec2(0, 16), 0x2A6FDB, 40},
      {"small bordered fill", kSmallAt + ImVec2(5, 14), 0xFFFFFF, 1},
      {"small bordered border", kSmallAt + ImVec2(0, 14), 0xE3E8F0, 10},
      {"segment track", kSegmentAt + ImVec2(2, 16), 0xF1F4F9, 1},
      {"start button blue (t = 0)", kStartAt + ImVec2(kStartSize.x - 12, 8), 0x2555D6, 3},
      // Four warm circles over the blue at the lower left corner: the innermost mix.
      {"start button halo", kStartAt + ImVec2(4, kStartSize.y - 3), 0xD8B17F, 30},
  };
  for (const Probe& p : probes) {
    const Rgb got = px.at(static_cast<int>(p.at.x), static_cast<int>(p.at.y));
    EXPECT_TRUE(near(got, rgb_hex(p.colour), p.tolerance)) << p.place << " at " << p.at.x << "," << p.at.y << " is "
                                                           << hex_text(got) << ", not " << hex_text(rgb_hex(p.colour));
  }
  // The selected segment item is white on the track.
  EXPECT_GT(px.count_near(rgb_hex(0xFFFFFF), 1, static_cast<int>(kSegmentAt.x), static_cast<int>(kSegmentAt.y),
                          static_cast<int>(kSegmentAt.x) + 230, static_cast<int>(kSegmentAt.y) + 32),
            800);
  // The shadow under the start button: bluish on the white card.
  const Rgb shadow =
      px.at(static_cast<int>(kStartAt.x + kStartSize.x / 2), static_cast<int>(kStartAt.y + kStartSize.y + 4));
  EXPECT_GT(shadow.b, shadow.r + 15) << hex_text(shadow);
  // Emoji in colour: the open picker below its button, and the preview bubble.
  const ImVec2 grid = gui::testing::kMessageCardAt + ImVec2(20, 60);
  EXPECT_GT(colourful(px, static_cast<int>(grid.x), static_cast<int>(grid.y), static_cast<int>(grid.x) + 320,
                      static_cast<int>(grid.y) + 170),
            1500);
  const ImVec2 bubble = gui::testing::kPreviewCardAt + ImVec2(34, 48);
  EXPECT_GT(colourful(px, static_cast<int>(bubble.x), static_cast<int>(bubble.y), static_cast<int>(bubble.x) + 312,
                      static_cast<int>(bubble.y) + 40),
            100);
}

INSTANTIATE_TEST_SUITE_P(Renderers, KitScreenshot, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
