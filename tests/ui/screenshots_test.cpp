// The screenshot harness on both renderers: the program opens the real window on a named
// state and writes its picture; the pixels at known places have the state's colours.
#include <gtest/gtest.h>

#include "support/gui_process.h"
#include "support/screenshots.h"

namespace ostrel::test {
namespace {

struct Probe {
  const char* place;
  int x, y;
  uint32_t colour;
  int tolerance;
};

class Screenshots : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // The state's picture at the window's size (empty when it did not come).
  Pixels render(const char* state) {
    const Screenshot shot = render_screenshot(display_, state, GetParam());
    EXPECT_EQ(shot.status, 0) << shot.output;
    EXPECT_TRUE(shot.pixels) << shot.png;
    Pixels px = shot.pixels.value_or(Pixels{});
    EXPECT_EQ(px.width, 1060);
    EXPECT_EQ(px.height, 820);
    if (px.width != 1060 || px.height != 820) return Pixels{};
    return px;
  }

  static void expect_probes(const Pixels& px, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes)
      EXPECT_TRUE(near(px.at(p.x, p.y), rgb_hex(p.colour), p.tolerance))
          << p.place << " at " << p.x << "," << p.y << " is " << hex_text(px.at(p.x, p.y)) << ", not "
          << hex_text(rgb_hex(p.colour));
  }

  XvfbDisplay display_;
};

TEST_P(Screenshots, APageOfItsOwnIsDrawnAtItsPlacesInItsColours) {
  const Pixels px = render("swatches");
  ASSERT_FALSE(px.empty());
  expect_probes(px, {
                        {"page", 600, 400, 0xF4F6FA, 1},
                        {"square's top left", 40, 40, 0x2A6FDB, 1},
                        {"square's bottom right", 139, 139, 0x2A6FDB, 1},
                        {"left of the square", 39, 90, 0xF4F6FA, 1},
                        {"rounded square's middle", 210, 90, 0xE5484D, 1},
                        {"rounded square's corner", 160, 40, 0xF4F6FA, 16},
                        {"window's bottom right", 1059, 819, 0x16233A, 1},
                    });
  // The line of text in the theme's text colour.
  EXPECT_GT(px.count_near(rgb_hex(0x5B6675), 40, 40, 165, 400, 195), 40);
}

TEST_P(Screenshots, TheApplicationAsItStarts) {
  const Pixels px = render("start");
  ASSERT_FALSE(px.empty());
  expect_probes(px, {
                        {"page", 20, 20, 0xF4F6FA, 1},
                        {"page's far corner", 1050, 810, 0xF4F6FA, 1},
                        {"card", 530, 410 + 60, 0xFFFFFF, 1},
                    });
}

INSTANTIATE_TEST_SUITE_P(Renderers, Screenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
