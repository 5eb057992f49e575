/*
 * Draws one frame of the main window by calling each panel in a fixed order: sidebar, top bar, a
 * section-dependent strip, the update banner, a section-dependent status bar, the central panel,
 * then the dialog windows.
 */
#include "app/ostrel_app.h"
#include "ui/kit/animation.h"
#include "ui/main_window/main_window.h"
#include "ui/screens/screens.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui {

void draw_frame(app::OstrelApp& app, const app::UiContext& ui) {
  sidebar::show(app);
  topbar::show(app);
  // Sections without a case here (Autoresponder, Settings) draw no strip.
  switch (app.section) {
    case app::Section::Messengers:
      settings::show(app);
      break;
    case app::Section::Email:
      email::strip(app);
      break;
    case app::Section::Websites:
      websites::strip(app);
      break;
    default:
      break;
  }
  // The banner is drawn for every section; it returns at once when there is no update or it was
  // dismissed.
  show_update_banner(app);
  switch (app.section) {
    case app::Section::Messengers:
      statusbar::show(app, ui);
      break;
    case app::Section::Email:
      email::statusbar(app, ui);
      break;
    case app::Section::Websites:
      // The websites status bar appears only when the Avito platform is chosen.
      if (app.platform == app::Platform::Avito) websites::statusbar(app, ui);
      break;
    default:
      break;
  }
  central::show(app, ui);
  windows::show(app, ui);
  // A hover animation still moving needs the next frame without waiting for input.
  if (kit::animation_running()) ui.request_repaint();
}

}  // namespace ostrel::gui::ui
