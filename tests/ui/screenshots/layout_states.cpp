// Long texts where they once ran out of their place: journal lines past the panel's width and
// with line feeds, a long picture name beside the character count.
#include <string>

#include "app/ostrel_app.h"
#include "ui/screenshots/presentation_state.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

void long_journal_lines(gui::app::OstrelApp& app) {
  with_switches(app, {"QX_FILL"});
  app.journal = {
      "▶ Запуск рассылки…",
      "[1/47] +7(912)345-67-89",
      "[1/47] +7(912)345-67-89 ошибка: unknown error: net::ERR_CONNECTION_RESET (Session info: "
      "chrome=120.0.6099.109) при открытии https://web.whatsapp.com/send?phone=79123456789 — повтор через 30 секунд",
      "Ответ сервера:\n550 5.7.1 Message rejected: the sender address is not verified\nпроверьте адрес отправителя",
      "Отправлено +7(925)131-42-07",
  };
  app.show_journal = true;
}

void long_picture_name(gui::app::OstrelApp& app) {
  with_switches(app, {"QX_FILL"});
  app.image_path = app.data_dir / "WhatsApp Image 2024-01-15 at 14.30.22.jpeg";
}

const bool kStates[] = {
    add_state({.name = "layout_journal_long_lines", .prepare = long_journal_lines, .draw = {}}),
    add_state({.name = "layout_long_picture_name", .prepare = long_picture_name, .draw = {}}),
    add_state({.name = "layout_long_picture_name_smallest",
               .prepare = long_picture_name,
               .draw = {},
               .width = 900,
               .height = 640}),
};

}  // namespace
}  // namespace ostrel::test::screenshots
