// The help windows and the risk warnings over the page background.
#include <imgui.h>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/screenshots/screenshot_states.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::test::screenshots {
namespace {

void help_dialogs(gui::app::OstrelApp& app, const gui::app::UiContext& ui) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, gui::ui::palette::kPage);
  ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::End();
  ImGui::PopStyleColor();
  gui::ui::windows::show(app, ui);
}

}  // namespace
}  // namespace ostrel::test::screenshots

using ostrel::gui::app::OstrelApp;
using ostrel::test::screenshots::help_dialogs;

OSTREL_SCREENSHOT_PAGE(
    "help_wait_mode", [](OstrelApp& app) { app.show_wait_mode_help = true; }, help_dialogs)
OSTREL_SCREENSHOT_PAGE(
    "help_template_mode", [](OstrelApp& app) { app.show_template_help = true; }, help_dialogs)
OSTREL_SCREENSHOT_PAGE(
    "variables_help", [](OstrelApp& app) { app.show_variables_help = true; }, help_dialogs)
// The variables help opened from a mode help: drawn above it.
OSTREL_SCREENSHOT_PAGE(
    "variables_over_mode_help",
    [](OstrelApp& app) {
      app.show_template_help = true;
      app.show_variables_help = true;
    },
    help_dialogs)
OSTREL_SCREENSHOT_PAGE(
    "ban_warning", [](OstrelApp& app) { app.show_ban_warning = true; }, help_dialogs)
OSTREL_SCREENSHOT_PAGE(
    "avito_warning",
    [](OstrelApp& app) {
      app.show_avito_warning = true;
      app.avito_warning_dont_show = true;
    },
    help_dialogs)
// A delayed broadcast began while the warning stood open: its confirm button waits.
OSTREL_SCREENSHOT_PAGE(
    "avito_warning_run_in_progress",
    [](OstrelApp& app) {
      app.show_avito_warning = true;
      app.running = true;
    },
    help_dialogs)
