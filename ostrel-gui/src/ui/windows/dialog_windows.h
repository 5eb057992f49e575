// The dialog windows over the main window, drawn by one host in a fixed order: the folder's
// entry point and the windows' contents (the pieces they share: ui/windows/dialog_parts.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::gui::app {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui::app

namespace ostrel::gui::ui::windows {

// Draws every open window in the fixed order, then applies what they asked for.
void show(app::OstrelApp& app, const app::UiContext& ui);

// What a dialog's button does: opens the dialog whose open flag on `app` this is, or brings it
// in front of the others when it is open already.
void open_dialog(app::OstrelApp& app, bool& flag);

// --- The info windows (content drawn inside the host's window) ---
void journal_window(app::OstrelApp& app, bool& close_requested, float height);
void reports_window(app::OstrelApp& app, bool& close_requested);
void error_details_window(app::OstrelApp& app, const std::string& error, bool& close_requested, float height);
void history_window(app::OstrelApp& app, bool& close_requested, float height);

// --- Settings ---

// The settings page of the settings section.
void settings_page(app::OstrelApp& app, float bottom_margin = 0);
// The settings window's content; its buttons and cross set `close_requested`.
void settings_window(app::OstrelApp& app, bool& close_requested);
void settings_tab_broadcast(app::OstrelApp& app);
void settings_tab_connection(app::OstrelApp& app);
// `done` is set when a campaign file was saved or loaded (whether it worked or not).
void settings_tab_general(app::OstrelApp& app, bool& done);
void section(std::string_view caption);
// The footer row of the settings windows: "Сохранить" (save_config, then close) and "Закрыть".
void save_close_footer(app::OstrelApp& app, bool& close_requested);

// --- SMTP settings ---

// The SMTP settings window's content for a window `height` points tall.
void smtp_settings_window(app::OstrelApp& app, const app::UiContext& ui, bool& close_requested, float height);
// One form row of the SMTP settings window.
void labeled_input(std::string_view label, std::string& text, std::string_view hint, bool password);

// --- Windows of the recipient lists and the help windows (drawn in their own files) ---

void all_recipients_window(app::OstrelApp& app, bool& close_requested, float height);
void all_emails_window(app::OstrelApp& app, bool& close_requested, float height);

enum class HelpBlockKind : uint8_t { Heading = 0, Paragraph = 1, Bullet = 2 };
struct HelpBlock {
  HelpBlockKind kind;
  std::string_view text;
};
std::span<const HelpBlock> wait_mode_help_items();
std::span<const HelpBlock> template_mode_help_items();
// Builds its window itself with the common frame; the result flags are set by its controls.
struct ModeHelpFlags {
  bool open = true;
  bool close_requested = false;
  bool example_pressed = false;
  bool variables_pressed = false;
};
void mode_help_modal(const char* id, std::string_view title, std::span<const HelpBlock> items, ModeHelpFlags& flags);
void variables_help(bool& close_requested);
// The warning icon: a red triangle with a white "!" in a 30 × 30 item at the cursor.
void warning_triangle();
// The confirm buttons are disabled while `run_in_progress` (a run that began while the
// warning stood open, such as a delayed start): two browser runs never share the run state.
void ban_warning(bool& close_requested, bool& recommendations_pressed, bool& dont_show, bool& confirmed,
                 bool run_in_progress);
void avito_warning(bool& close_requested, bool& dont_show, bool& confirmed, bool run_in_progress);

}  // namespace ostrel::gui::ui::windows
