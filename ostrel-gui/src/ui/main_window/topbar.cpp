#include <array>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/styled_button.h"
#include "ui/main_window/kit_stand_ins.h"
#include "ui/main_window/main_window.h"

namespace ostrel::gui::ui::topbar {

void show(OstrelApp& app) {
  panels::begin_top("##topbar", 68, palette::kPage, {12, 20, 12, 2});
  panels::begin_card("##topbar_card", ImVec2(0, 0),
                     {.fill = palette::kCard, .border = palette::kCardBorder, .border_width = 1, .radius = 14,
                      .padding = ImVec2(20, 0)});
  panels::Row row(0, 8);
  const std::string_view title = section_title(app.section);
  row.left(panels::text_size(title, FontFace::Proportional, 16));
  panels::text(title, FontFace::Proportional, 16, palette::kDark);

  const std::array<std::pair<const char*, bool*>, 4> buttons = {{{"Помощь", nullptr},
                                                                  {"История", &app.show_history},
                                                                  {"Отчёты", &app.show_reports},
                                                                  {"Журнал", &app.show_journal}}};
  for (const auto& [label, flag] : buttons) {
    row.right(styled_button_size(label, {.text_size = 13, .min_height = 32}));
    if (!stand_in::ghost_button(label)) continue;
    if (flag) *flag = true;
    else app.open_help_site();
  }
  panels::end_card();
  panels::end();
}

}  // namespace ostrel::gui::ui::topbar
