// The screenshot harness on both renderers: the program opens the real window on a named
// state and writes its picture; the pixels at known places have the state's colours.
#include <gtest/gtest.h>

#include "support/ui/screenshot_test.h"

namespace ostrel::test {
namespace {

using Screenshots = ScreenshotTest;

TEST_P(Screenshots, APageOfItsOwnIsDrawnAtItsPlacesInItsColours) {
  const Pixels px = render("swatches");
  ASSERT_EQ(px.width, 1060);
  ASSERT_EQ(px.height, 820);
  expect_pixels(px, {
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
  ASSERT_EQ(px.width, 1060);
  ASSERT_EQ(px.height, 820);
  expect_pixels(px, {
                        {"page", 229, 600, 0xF4F6FA, 1},
                        {"page's far corner", 1050, 810, 0xF4F6FA, 1},
                        {"sidebar card", 120, 600, 0xFFFFFF, 1},
                    });
}

INSTANTIATE_TEST_SUITE_P(Renderers, Screenshots, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ostrel::test
