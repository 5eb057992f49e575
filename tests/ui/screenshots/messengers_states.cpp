// The messengers body: empty, filled (QX_FILL), during a run (QX_DEMO), in wait-for-reply mode
// (QX_WAIT), with a driver error in its card, after a template run whose recipients came from
// its workbook, and after an import of a file that held no workbook.
#include "app/ostrel_app.h"
#include "ui/screenshots/presentation_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

OSTREL_SCREENSHOT_STATE("messengers_empty", [](gui::app::OstrelApp& app) { with_switches(app, {}); });
OSTREL_SCREENSHOT_STATE("messengers_filled", [](gui::app::OstrelApp& app) { with_switches(app, {"QX_FILL"}); });
OSTREL_SCREENSHOT_STATE("messengers_running", [](gui::app::OstrelApp& app) { with_switches(app, {"QX_DEMO"}); });
OSTREL_SCREENSHOT_STATE("messengers_wait", [](gui::app::OstrelApp& app) {
  with_switches(app, {"QX_FILL", "QX_WAIT"});
});
OSTREL_SCREENSHOT_STATE("messengers_error", [](gui::app::OstrelApp& app) {
  with_switches(app, {"QX_FILL"});
  app.last_error =
      "session not created: This version of ChromeDriver only supports Chrome version 114\n"
      "Current browser version is 120.0.6099.109";
});

OSTREL_SCREENSHOT_STATE("messengers_template_done", [](gui::app::OstrelApp& app) {
  with_switches(app, {});
  app.use_template = true;
  app.template_path = "/home/user/Шаблоны/рассылка.xlsx";
  app.progress_total = app.progress_current = 10;
  app.progress_sent = 9;
  app.progress_failed = 1;
  app.driver_status = "Авто-драйвер: chromedriver не скачан: HTTP 404";
});
OSTREL_SCREENSHOT_STATE("messengers_import_error", [](gui::app::OstrelApp& app) {
  with_switches(app, {"QX_FILL"});
  app.last_error = "Файл «list.xlsx» — не книга Excel. Откройте его в Excel и сохраните как книгу .xlsx.";
});

}  // namespace
}  // namespace ostrel::test::screenshots
