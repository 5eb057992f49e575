// The main window's frame: the panels in their fixed order around the section's body.
#pragma once

#include <imgui.h>

#include <string_view>

#include "app/choices.h"

namespace ostrel::gui::app {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui::app

namespace ostrel::gui::ui {

// One frame of the main window: sidebar, top bar, the section's strip, the banner, the
// section's status bar, the central panel, then the dialog windows.
void draw_frame(app::OstrelApp& app, const app::UiContext& ui);

void show_update_banner(app::OstrelApp& app);

// The text of a section: its sidebar row and its top-bar title.
std::string_view section_title(app::Section section);

namespace sidebar {
void show(app::OstrelApp& app);
void header(app::OstrelApp& app);
// Paints the icon of a section into the square [min, min + size].
void draw_icon(ImDrawList* painter, ImVec2 min, float size, app::Section section, ImU32 colour);
}  // namespace sidebar

namespace topbar {
void show(app::OstrelApp& app);
}  // namespace topbar

// The choice strip of the messengers section.
namespace settings {
void show(app::OstrelApp& app);
}  // namespace settings

namespace central {
// The central panel, dispatching on the section.
void show(app::OstrelApp& app, const app::UiContext& ui);
}  // namespace central

}  // namespace ostrel::gui::ui
