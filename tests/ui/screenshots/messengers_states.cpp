// The messengers body: empty, filled (QX_FILL), during a run (QX_DEMO), in wait-for-reply mode
// (QX_WAIT) and with a driver error in its card.
#include "app/ostrel_app.h"
#include "ui/screenshots/presentation_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

OSTREL_SCREENSHOT_STATE("messengers_empty", [](gui::OstrelApp& app) { with_switches(app, {}); });
OSTREL_SCREENSHOT_STATE("messengers_filled", [](gui::OstrelApp& app) { with_switches(app, {"QX_FILL"}); });
OSTREL_SCREENSHOT_STATE("messengers_running", [](gui::OstrelApp& app) { with_switches(app, {"QX_DEMO"}); });
OSTREL_SCREENSHOT_STATE("messengers_wait", [](gui::OstrelApp& app) { with_switches(app, {"QX_FILL", "QX_WAIT"}); });
OSTREL_SCREENSHOT_STATE("messengers_error", [](gui::OstrelApp& app) {
  with_switches(app, {"QX_FILL"});
  app.last_error =
      "session not created: This version of ChromeDriver only supports Chrome version 114\n"
      "Current browser version is 120.0.6099.109";
});

}  // namespace
}  // namespace ostrel::test::screenshots
