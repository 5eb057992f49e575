// The widget kit's page: every preset, a segment, the start button, the emoji popup open and
// a preview bubble with emoji.
#include "app/ostrel_app.h"
#include "support/ui/kit_page.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

gui::testing::KitPage& page() {
  static gui::testing::KitPage p = [] {
    gui::testing::KitPage fresh;
    fresh.open_picker = true;
    return fresh;
  }();
  return p;
}

}  // namespace
}  // namespace ostrel::test::screenshots

OSTREL_SCREENSHOT_PAGE(
    "kit_page", [](ostrel::gui::app::OstrelApp&) {},
    [](ostrel::gui::app::OstrelApp&, const ostrel::gui::app::UiContext&) {
      ostrel::gui::testing::draw_kit_page(ostrel::test::screenshots::page());
    })
