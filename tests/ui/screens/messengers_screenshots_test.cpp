// The messengers body in the real window on both renderers: the error card, the message
// field, the preview's screen and its bubble.
#include <gtest/gtest.h>

#include "support/processes/gui_process.h"
#include "support/ui/screenshots.h"

namespace ostrel::test {
namespace {

// One pixel to check: a label used only in the failure message, its window coordinates, and its
// expected colour as a hex number.
struct Probe {
  const char* place;
  int x, y;
  uint32_t colour;
};

class MessengersScreenshots : public ::testing::TestWithParam<const char*> {
 protected:
  // An assertion failing in SetUp ends the test before any render is tried on a display that did
  // not start.
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // The status and pixel assertions come first so a failed render stops before at() reads pixels.
  // Each probe then allows a difference of 2, and EXPECT reports every mismatched probe, not just
  // the first.
  void expect(const char* state, std::initializer_list<Probe> probes) {
    const Screenshot shot = render_screenshot(display_, state, GetParam());
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.pixels) << shot.png;
    for (const Probe& p : probes)
      EXPECT_TRUE(near(shot.pixels->at(p.x, p.y), rgb_hex(p.colour), 2))
          << state << ": " << p.place << " at " << p.x << "," << p.y << " is " << hex_text(shot.pixels->at(p.x, p.y))
          << ", not " << hex_text(rgb_hex(p.colour));
  }

  XvfbDisplay display_;
};

TEST_P(MessengersScreenshots, EmptyFilledAndError) {
  expect("messengers_empty", {{"recipients card", 600, 240, 0xFFFFFF},
                              {"message field", 500, 500, 0xFBFCFE},
                              {"preview screen where the bubble would be", 900, 400, 0xF4F6FA}});
  expect("messengers_filled", {{"count pill", 333, 173, 0xEAF1FC},
                               {"message field", 500, 500, 0xFBFCFE},
                               {"bubble", 900, 470, 0xEAF1FC},
                               {"preview screen under the bubble", 900, 600, 0xF4F6FA}});
  // The two probes, 15 pixels apart, sit on either side of the error card's lower edge.
  expect("messengers_error", {{"error card", 600, 190, 0xFBEEEC}, {"page under the card", 600, 205, 0xF4F6FA}});
}

// Every test runs once for each renderer name, which GetParam passes to render_screenshot.
INSTANTIATE_TEST_SUITE_P(Renderers, MessengersScreenshots, ::testing::Values("opengl", "vulkan"));

}  // namespace
}  // namespace ostrel::test
