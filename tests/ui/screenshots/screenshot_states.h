// The named states of the screenshot program (ui_screenshots): each opens the real window on
// application state built by AppFakes in a fresh data folder and set directly.
//
// To add a state, write a file of your own in tests/ui/screenshots/ (every .cpp there is part
// of the program; no table to edit) and register it at namespace scope:
//
//   #include "ui/screenshots/screenshot_states.h"
//   OSTREL_SCREENSHOT_STATE("email_filled", [](gui::OstrelApp& app) {
//     app.section = gui::Section::Email;
//     app.email_subject = "Скидки недели";
//   });
//
// A page that is not the main window's frame (the widget kit page) draws itself instead:
//
//   OSTREL_SCREENSHOT_PAGE("kit_page", [](gui::OstrelApp&) {},
//                          [](gui::OstrelApp& app, const gui::UiContext& ui) { draw_kit_page(app); });
//
// The draw function runs every frame with the theme applied, between NewFrame and Render, and
// draws the whole window (open a full-viewport window). Then, under a display:
//
//   xvfb-run -a build/test/tests/ui_screenshots email_filled            # OpenGL
//   QX_RENDERER=vulkan xvfb-run -a build/test/tests/ui_screenshots email_filled
//   build/test/tests/ui_screenshots --list
//
// writes build/test/screenshots/<state>-<renderer>.png (or the path given after the name).
// Tests render states through render_screenshot() (tests/support/ui/screenshots.h) and probe
// pixels at named places; look at the pictures yourself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::app {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui::app

namespace ostrel::test::screenshots {

using Prepare = std::function<void(gui::app::OstrelApp& app)>;
using Draw = std::function<void(gui::app::OstrelApp& app, const gui::app::UiContext& ui)>;

struct State {
  std::string name;
  Prepare prepare;  // sets the state before the window opens
  Draw draw;        // none: the main window's frame (ui::draw_frame)
  int width = 1060, height = 820;
  int settle_frames = 8;  // frames drawn before the picture is taken
};

// Registers a state (a repeated name is a fault: the program lists it and refuses it).
bool add_state(State state);
// Registers the state in the smallest window as "<name>_smallest", in the default one as `name`
// and in a wide one as "<name>_wide"; whether each name was new.
bool add_at_three_sizes(const std::string& name, const Prepare& prepare);
const State* find_state(std::string_view name);
std::vector<const State*> all_states();
std::vector<std::string> repeated_names();

}  // namespace ostrel::test::screenshots

#define OSTREL_SCREENSHOT_JOIN2(a, b) a##b
#define OSTREL_SCREENSHOT_JOIN(a, b) OSTREL_SCREENSHOT_JOIN2(a, b)
#define OSTREL_SCREENSHOT_STATE(name, prepare)                                      \
  namespace {                                                                       \
  [[maybe_unused]] const bool OSTREL_SCREENSHOT_JOIN(screenshot_state_, __LINE__) = \
      ::ostrel::test::screenshots::add_state({name, prepare, {}});                  \
  }
#define OSTREL_SCREENSHOT_PAGE(name, prepare, draw)                                 \
  namespace {                                                                       \
  [[maybe_unused]] const bool OSTREL_SCREENSHOT_JOIN(screenshot_state_, __LINE__) = \
      ::ostrel::test::screenshots::add_state({name, prepare, draw});                \
  }
