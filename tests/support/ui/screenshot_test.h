// A test over both renderers (its parameter): renders named states of the screenshot program
// on its own display.
#pragma once

#include <gtest/gtest.h>

#include "support/processes/gui_process.h"
#include "support/ui/pixel_probes.h"
#include "support/ui/screenshots.h"

namespace ostrel::test {

class ScreenshotTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // The state's picture; a failure when the program failed or wrote none.
  Pixels render(const char* state) {
    const Screenshot shot = render_screenshot(display_, state, GetParam());
    EXPECT_EQ(shot.status, 0) << shot.output;
    EXPECT_TRUE(shot.pixels) << shot.png;
    return shot.pixels.value_or(Pixels{});
  }

  XvfbDisplay display_;
};
using RendererScreenshots = ScreenshotTest;

}  // namespace ostrel::test
