// The main window's frame: the panels in their fixed order around the section's body.
#pragma once

#include <imgui.h>

#include <string_view>

#include "app/choices.h"

namespace ostrel::gui {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui

namespace ostrel::gui::ui {

// One frame of the main window: sidebar, top bar, the section's strip, the banner, the
// section's status bar, the central panel, then the dialog windows.
void draw_frame(OstrelApp& app, const UiContext& ui);

void show_update_banner(OstrelApp& app);

// The text of a section: its sidebar row and its top-bar title.
std::string_view section_title(Section section);

namespace sidebar {
void show(OstrelApp& app);
void header(OstrelApp& app);
// Paints the icon of a section into the square [min, min + size].
void draw_icon(ImDrawList* painter, ImVec2 min, float size, Section section, ImU32 colour);
}  // namespace sidebar

namespace topbar {
void show(OstrelApp& app);
}  // namespace topbar

// The choice strip of the messengers section.
namespace settings {
void show(OstrelApp& app);
}  // namespace settings

namespace central {
// The central panel, dispatching on the section.
void show(OstrelApp& app, const UiContext& ui);
}  // namespace central

}  // namespace ostrel::gui::ui
