// The dialog windows over the main window, drawn by one host in a fixed order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::gui {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui

namespace ostrel::gui::ui::windows {

// Draws every open window in the fixed order, then applies what they asked for.
void show(OstrelApp& app, const UiContext& ui);

// The header row: title, optional subtitle and the close cross.
void header(std::string_view title, std::optional<std::string_view> subtitle, bool& close_requested);

// The settings page of the settings section (the settings window's tabs on a card).
void settings_page(OstrelApp& app);
void settings_tab_broadcast(OstrelApp& app);
void settings_tab_connection(OstrelApp& app);
// `loaded` is set when a campaign file was loaded.
void settings_tab_general(OstrelApp& app, bool& loaded);
void section(std::string_view caption);

// One form row of the SMTP settings window.
void labeled_input(std::string_view label, std::string& text, std::string_view hint, bool password);

}  // namespace ostrel::gui::ui::windows
