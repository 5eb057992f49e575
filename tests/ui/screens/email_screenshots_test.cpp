// The e-mail and websites sections in the real window on both renderers: the screenshot
// states of tests/ui/screenshots/email_states.cpp, probed for their colours where they are drawn.
#include <gtest/gtest.h>

#include "support/processes/gui_process.h"
#include "support/ui/screenshots.h"

namespace ostrel::test {
namespace {

// One rectangle probed in a screenshot: the pixels near `colour` between (x0, y0) and (x1, y1) are
// counted, and `at_least` bounds that count from below, or requires it to be zero.
struct Area {
  const char* what;
  // A 0xRRGGBB value, turned into a colour by `rgb_hex` before counting.
  uint32_t colour;
  int x0, y0, x1, y1;
  int at_least;  // pixels within the area near the colour (0: none may be)
};

// Parameterised by the renderer's name, so each `TEST_P` below runs once for every value listed in
// `INSTANTIATE_TEST_SUITE_P`.
class SectionScreenshots : public ::testing::TestWithParam<const char*> {
 protected:
  // A failed assertion in `SetUp` skips the test body, so no state is rendered without a display.
  void SetUp() override { ASSERT_TRUE(display_.ok()) << "Xvfb did not start"; }

  // Renders the named state with this run's renderer and checks the areas in the order given. A
  // failed render or an image that did not load stops the test before any area is probed. Every
  // message names the state, the area and the image file, so a failure can be opened and
  // inspected.
  void expect(const char* state, std::initializer_list<Area> areas) {
    const Screenshot shot = render_screenshot(display_, state, GetParam());
    ASSERT_EQ(shot.status, 0) << shot.output;
    ASSERT_TRUE(shot.pixels) << shot.png;
    for (const Area& a : areas) {
      const int n = shot.pixels->count_near(rgb_hex(a.colour), 8, a.x0, a.y0, a.x1, a.y1);
      // `at_least` 0 turns the check from a lower bound into an exact zero. That is how "no blue
      // dot" asserts that a colour is absent.
      if (a.at_least == 0)
        EXPECT_EQ(n, 0) << state << ": " << a.what << " (" << shot.png << ")";
      else
        EXPECT_GE(n, a.at_least) << state << ": " << a.what << " (" << shot.png << ")";
    }
  }

  XvfbDisplay display_;
};

// The strip is 66 high below the 66-point top bar, right of the 232-point sidebar.
TEST_P(SectionScreenshots, EmailSection) {
  // The same box (260..276 by 95..115) holds the account's dot in both states. When empty, it must
  // show amber and no blue; when filled, it must show the blue.
  expect("email_empty", {
                            {"the amber dot of an account not set up", 0xC87C00, 260, 95, 276, 115, 10},
                            {"no blue dot", 0x2A6FDB, 260, 95, 276, 115, 0},
                            {"the page between the cards", 0xF4F6FA, 244, 132, 1040, 146, 5000},
                        });
  expect("email_filled", {
                             {"the blue dot of a ready account", 0x2A6FDB, 260, 95, 276, 115, 10},
                             {"a sent chip's border", 0xC7DAF7, 244, 190, 1040, 250, 40},
                             {"a failed chip's border", 0xEAC5C1, 244, 190, 1040, 250, 40},
                             {"the variable chips", 0xF1F4F9, 244, 280, 700, 305, 200},
                             {"the preview's inner panel", 0xF4F6FA, 780, 400, 1030, 700, 20000},
                             {"attachment chips", 0xEAF1FC, 350, 635, 700, 665, 500},
                         });
  // The banner and the orange border are probed in separate bands: 140..200 and 200..330.
  expect("email_error", {
                            {"the error banner", 0xFBEEEC, 244, 140, 1040, 200, 20000},
                            {"the orange input border", 0xF28A1C, 244, 200, 1040, 330, 100},
                        });
}

TEST_P(SectionScreenshots, WebsitesSection) {
  expect("websites", {
                         {"the selected site segment", 0xFFFFFF, 330, 92, 400, 118, 800},
                         {"greyed Юла and Дром", 0xB4BCC9, 400, 92, 515, 118, 20},
                         {"the start note", 0xEAF1FC, 244, 146, 1040, 190, 20000},
                         {"the ledger button", 0xFBEEEC, 850, 600, 1040, 760, 1000},
                     });
  // This banner's box stops at 1030, not at 1040 like the one in the e-mail error state.
  expect("websites_filled", {{"the error banner", 0xFBEEEC, 244, 140, 1030, 195, 20000}});
}

// Every test runs twice, once with "opengl" and once with "vulkan" as its parameter.
INSTANTIATE_TEST_SUITE_P(Renderers, SectionScreenshots, ::testing::Values("opengl", "vulkan"));

}  // namespace
}  // namespace ostrel::test
