// A test fixture for pictures of the real window: one Xvfb display per test and the
// renderer as the parameter ("opengl", "vulkan").
#pragma once

#include <gtest/gtest.h>

#include "support/gui_process.h"
#include "support/screenshots.h"

namespace ostrel::test {

class RendererScreenshots : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // The state's picture with this test's renderer (empty after a failure, which is reported).
  Pixels render(const char* state) {
    const Screenshot shot = render_screenshot(display_, state, GetParam());
    EXPECT_EQ(shot.status, 0) << shot.output;
    EXPECT_TRUE(shot.pixels) << shot.png;
    return shot.pixels.value_or(Pixels{});
  }

  XvfbDisplay display_;
};

}  // namespace ostrel::test
