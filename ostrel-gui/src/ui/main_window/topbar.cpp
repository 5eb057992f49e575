/*
 * Draws the top bar: a card in a 68-point top panel with the current section's title on the left
 * and four ghost buttons placed by a right-to-left layout from the card's start. Three buttons
 * open a dialog by passing their show flag to windows::open_dialog. Помощь has no flag and calls
 * app.open_help_site instead.
 */
#include <array>

#include <imgui_internal.h>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/main_window/main_window.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::topbar {

void show(app::OstrelApp& app) {
  panels::begin_top("##topbar", 68, palette::kPage, {12, 20, 12, 2});
  const kit::FrameSize size = panels::fill_region();
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const kit::TextStyle title_style{.size = 16, .colour = palette::kDark};
  const std::string_view title = section_title(app.section);
  panels::LeftToRight left(0, size.height);
  left.place(kit::text_size(title, title_style));
  kit::label(title, title_style);

  ImGui::SetCursorScreenPos(start);
  kit::RightToLeft right(8, size.height);
  // A null flag marks the button that has no dialog.
  const std::array<std::pair<const char*, bool*>, 4> buttons = {{{"Помощь", nullptr},
                                                                 {"История", &app.show_history},
                                                                 {"Отчёты", &app.show_reports},
                                                                 {"Журнал", &app.show_journal}}};
  for (const auto& [label, flag] : buttons) {
    // The slot is reserved with the size measured under the same Ghost preset before the button is
    // drawn. Unclicked buttons skip the rest of the loop.
    right.place(widgets::button_size(label, widgets::preset(widgets::Preset::Ghost)));
    if (!widgets::ghost_button(label)) continue;
    if (flag)
      windows::open_dialog(app, *flag);
    else
      app.open_help_site();
  }
  card.end();
  panels::end();
}

}  // namespace ostrel::gui::ui::topbar
