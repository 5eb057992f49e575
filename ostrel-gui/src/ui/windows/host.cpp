// The window host: every open dialog in one fixed order, the common frame, the header row,
// the close cross and the inner panel.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/ostrel_app.h"
#include "ui/assets/images.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// Used both as the window padding and as the inset between the painted frame and the content.
constexpr float kFramePadding = 24;
// Shared by the window style and the painted fill and stroke, so all their corners match.
constexpr float kFrameRounding = 16;
constexpr ImVec2 kShadowOffset{0, 12};
constexpr float kShadowBlur = 40;
constexpr uint8_t kShadowAlpha = 45;
// Passed to image(). When no image comes back, the mark becomes an empty square of the same size.
constexpr const char* kLogoUri = "bytes://../../assets/qx-icon.png";
constexpr float kLogoSide = 28;
constexpr kit::TextStyle kCrossStyle{14, palette::kCaptions};

// A button that looks like text: only 2 of horizontal padding, plus the pointing-hand cursor.
widgets::ButtonStyle text_button_style(const kit::TextStyle& style) {
  widgets::ButtonStyle button;
  button.text_size = style.size;
  button.text = style.colour;
  button.face = style.face;
  button.padding = ImVec2(2, 0);
  button.pointing_hand = true;
  return button;
}

// The dialogs begun in this frame, in the host's order (scratch of one frame: show() clears it).
ImVector<ImGuiWindow*>& frame_dialogs() {
  // Static for the whole program; show() clears it at the start and end of each frame.
  static ImVector<ImGuiWindow*> windows;
  return windows;
}

// One window of the host: the frame around the content, then its flag from the open switch
// and the close request.
template <typename Content>
void hosted(bool& flag, const char* id, rules::DialogSize size, ImVec2 offset, Content&& content) {
  bool open = true;
  bool close_requested = false;
  begin_dialog(id, size, offset, &open);
  content(close_requested);
  end_dialog();
  flag = open && !close_requested;
}

// Each open flag's window.
struct Hosted {
  // A member pointer, so open_dialog can compare the address of the app's flag with the one it was
  // given.
  bool app::OstrelApp::*flag;
  const char* id;
};
// The ids must match those passed in show(). open_dialog finds the window by the name listed here.
constexpr Hosted kHosted[] = {
    {&app::OstrelApp::show_journal, "journal_win"},
    {&app::OstrelApp::show_reports, "reports_win"},
    {&app::OstrelApp::show_error_details, "error_win"},
    {&app::OstrelApp::show_settings, "advanced_win"},
    {&app::OstrelApp::show_all_recipients, "all_recips_win"},
    {&app::OstrelApp::show_history, "history_win"},
    {&app::OstrelApp::show_smtp_settings, "smtp_settings_win"},
    {&app::OstrelApp::show_all_emails, "all_emails_win"},
    {&app::OstrelApp::show_wait_mode_help, "mode_help_wait"},
    {&app::OstrelApp::show_template_help, "mode_help_tpl"},
    {&app::OstrelApp::show_variables_help, "vars_help"},
    {&app::OstrelApp::show_ban_warning, "ban_warn"},
    {&app::OstrelApp::show_avito_warning, "avito_warn"},
};

}  // namespace

// Sets the flag. If it was already set, the window is brought into focus; a flag not listed in
// kHosted just stays set.
void open_dialog(app::OstrelApp& app, bool& flag) {
  const bool was_open = flag;
  flag = true;
  if (!was_open) return;  // a window that opens comes in front by itself (begin_dialog)
  for (const Hosted& hosted : kHosted) {
    // Matches by address, so the caller must pass a reference to this app's own member.
    if (&(app.*hosted.flag) != &flag) continue;
    // Open behind another: in front, as a click on it would put it.
    if (ImGuiWindow* window = ImGui::FindWindowByName(hosted.id); window != nullptr && window->WasActive)
      ImGui::FocusWindow(window);
    return;
  }
}

ImVec2 screen_size() { return ImGui::GetMainViewport()->Size; }

void begin_dialog(const char* id, rules::DialogSize size, ImVec2 offset, bool* open) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Pinned each frame to the viewport centre plus the offset, with a centre pivot. NoMove keeps
  // the user from dragging it.
  ImGui::SetNextWindowPos(viewport->GetCenter() + offset, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const ImVec2 fixed(size.width, size.height);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoScrollWithMouse;
  // A positive height fixes both sides. Otherwise the width alone is fixed and the height follows
  // the content, so {420, 0} gives a dialog 420 wide and as tall as its content.
  if (size.height > 0) {
    ImGui::SetNextWindowSize(fixed, ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(fixed, fixed);
  } else {
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::SetNextWindowSizeConstraints(ImVec2(size.width, 0), ImVec2(size.width, FLT_MAX));
  }
  // The toolkit draws no fill: the frame below paints shadow, fill and stroke in one list.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  // These styles act at Begin, so they are popped right after it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kFramePadding, kFramePadding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, kFrameRounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(id, open, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  // A dialog that opens comes in front of the others; dialogs opened in one frame stack in
  // the host's order. After that, the one clicked last is in front (the toolkit's focus).
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A window not shown last frame has just opened and is raised. Since show() begins dialogs in a
  // fixed order, among those opened in one frame the later ones end up in front.
  if (!window->WasActive) ImGui::BringWindowToDisplayFront(window);
  // Recorded for raise_dialogs at the end of show().
  frame_dialogs().push_back(window);

  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 max = min + ImGui::GetWindowSize();
  // The window clips its list inside its padding; the frame goes around all of it.
  painter->PushClipRect(viewport->Pos, viewport->Pos + viewport->Size, false);
  // Painted as shadow, then fill, then stroke, so the stroke lies on top.
  kit::soft_shadow(painter, ImRect(min, max), kFrameRounding, kShadowOffset, kShadowBlur,
                   palette::with_alpha(palette::kShadow, kShadowAlpha));
  painter->AddRectFilled(min, max, palette::kCard, kFrameRounding);
  painter->AddRect(min, max, palette::kBorder, kFrameRounding, 0, 1.0f);
  painter->PopClipRect();
}

// Pairs with begin_dialog. Each begin needs exactly one end.
void end_dialog() { ImGui::End(); }

widgets::Response text_button(std::string_view label, const kit::TextStyle& style) {
  return widgets::button(label, text_button_style(style));
}

widgets::Response link(std::string_view label) {
  constexpr kit::TextStyle kLink{13, palette::kAccent};
  // The text lines up with the text above, not the button's margin.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() - text_button_style(kLink).padding.x);
  return text_button(label, kLink);
}

float text_button_width(std::string_view label, const kit::TextStyle& style) {
  return widgets::button_size(label, text_button_style(style)).x;
}

float button_width(std::string_view label) {
  return widgets::button_size(label, widgets::preset(widgets::Preset::Secondary)).x;
}

void close_cross(bool& close_requested) {
  // The ## suffix gives the cross a distinct ID while only × is shown.
  if (text_button("×##close", kCrossStyle)) close_requested = true;
}

ImVec2 close_cross_size() { return widgets::button_size("×", text_button_style(kCrossStyle)); }

void closing_button(kit::RightToLeft& row, std::string_view label, widgets::Preset preset, bool& close_requested) {
  const widgets::ButtonStyle& style = widgets::preset(preset);
  row.place(widgets::button_size(label, style));
  if (widgets::button(label, style)) close_requested = true;
}

void place_in_row(float x, float row_top, float row_h, float item_h) {
  // Centres an item vertically in the row. For a row of 30 and an item of 16, it starts 7 below
  // the row's top.
  ImGui::SetCursorPos(ImVec2(x, row_top + (row_h - item_h) / 2));
}

void end_row(ImVec2 start, float row_h) {
  // Dummy commits the moved cursor as an item, so the window's content extends to the row's
  // bottom.
  ImGui::SetCursorPos(ImVec2(start.x, start.y + row_h));
  ImGui::Dummy(ImVec2(0, 0));
}

void header_row(std::string_view title, std::optional<std::string_view> subtitle, bool& close_requested,
                HeaderMark mark) {
  const kit::TextStyle title_style = kit::TextStyle{16, palette::kDark, FontFace::Strong};
  const kit::TextStyle subtitle_style{12, palette::kMuted};
  const float left = ImGui::GetCursorPosX();
  const float top = ImGui::GetCursorPosY();
  // The right edge is filled from the right, in a row as tall as the mark.
  kit::RightToLeft right(ImGui::GetStyle().ItemSpacing.x, mark.side);

  // The image is loaded only for the logo kind.
  const auto logo = mark.kind == HeaderMark::Kind::Logo ? image(kLogoUri) : std::nullopt;
  if (mark.kind == HeaderMark::Kind::WarningTriangle)
    warning_triangle();
  else if (logo)
    ImGui::Image(logo->id, ImVec2(mark.side, mark.side));
  else
    ImGui::Dummy(ImVec2(mark.side, mark.side));
  // The title follows the mark plus its gap, centred on the mark's height.
  place_in_row(left + mark.side + mark.gap, top, mark.side, kit::text_size(title, title_style).y);
  kit::label(title, title_style);

  // The cross takes the far right, and the subtitle goes to its left.
  right.place(close_cross_size());
  close_cross(close_requested);
  if (subtitle) {
    right.place(kit::text_size(*subtitle, subtitle_style));
    kit::label(*subtitle, subtitle_style);
  }
  end_row(ImVec2(left, top), mark.side);
}

void header(std::string_view title, std::optional<std::string_view> subtitle, bool& close_requested) {
  header_row(title, subtitle, close_requested, {HeaderMark::Kind::Logo, kLogoSide, 4});
  // The item spacing the toolkit adds after the row is subtracted, so the space below the header
  // totals 16.
  widgets::gap(16 - ImGui::GetStyle().ItemSpacing.y);
}

void title_row(std::string_view title, bool& close_requested, std::optional<std::string_view> icon) {
  const kit::TextStyle style = kit::TextStyle{16, palette::kDark, FontFace::Strong};
  const kit::TextStyle icon_style{20, palette::kError};
  const float left = ImGui::GetCursorPosX();
  const float top = ImGui::GetCursorPosY();
  const float title_h = kit::text_size(title, style).y;
  const float cross_h = kit::text_size("×", kCrossStyle).y;
  const float icon_w = icon ? kit::text_size(*icon, icon_style).x : 0;
  // The row is as tall as the tallest of the title, the cross and the icon, and each is centred in
  // it.
  const float row_h = std::max({title_h, cross_h, icon ? kit::text_size(*icon, icon_style).y : 0.0f});
  kit::RightToLeft right(0, row_h);
  float x = left;
  if (icon) {
    place_in_row(x, top, row_h, kit::text_size(*icon, icon_style).y);
    kit::label(*icon, icon_style);
    // The title starts 4 after the icon's width.
    x += icon_w + 4;
  }
  place_in_row(x, top, row_h, title_h);
  kit::label(title, style);
  right.place(close_cross_size());
  close_cross(close_requested);
  end_row(ImVec2(left, top), row_h);
}

// A positive height fixes the panel's height; zero or less lets it auto-resize in Y. The style
// pushes apply at BeginChild and are popped right after.
void begin_inner_panel(const char* id, PanelMargins margins, float height) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::kPanel);
  ImGui::PushStyleColor(ImGuiCol_Border, palette::kDivider);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margins.x, margins.y));
  ImGuiChildFlags child_flags = ImGuiChildFlags_Border | ImGuiChildFlags_AlwaysUseWindowPadding;
  if (height <= 0) child_flags |= ImGuiChildFlags_AutoResizeY;
  ImGui::BeginChild(id, ImVec2(0, height > 0 ? height : 0), child_flags, ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

// Pairs with begin_inner_panel.
void end_inner_panel() { ImGui::EndChild(); }

namespace {

// The risk warnings ask before a run: a window a run opens meanwhile (the journal) stays
// behind them.
constexpr std::string_view kWarnings[] = {"ban_warn", "avito_warn"};

// The dialogs stay above the screens, whatever was clicked last, each where it stands among
// the other dialogs; a risk warning above them all.
void raise_dialogs() {
  // g.Windows runs back to front in display order, so the filtered list keeps the dialogs' current
  // order among themselves.
  const ImGuiContext& g = *GImGui;
  ImVector<ImGuiWindow*> in_display_order;
  for (ImGuiWindow* window : g.Windows)
    if (frame_dialogs().contains(window)) in_display_order.push_back(window);
  // Raising each in turn keeps that order while lifting every dialog above the other windows.
  for (ImGuiWindow* window : in_display_order) ImGui::BringWindowToDisplayFront(window);
  // The warnings are raised once more at the end, so they stand above every other dialog. The name
  // comparison is done on the string's content.
  for (ImGuiWindow* window : in_display_order)
    if (std::find(std::begin(kWarnings), std::end(kWarnings), window->Name) != std::end(kWarnings))
      ImGui::BringWindowToDisplayFront(window);
}

// The dialogs were raised above the screens this frame; a popover open from a screen (or a
// dialog) stands above them all, in the order it was opened.
void raise_open_popovers() {
  const ImGuiContext& g = *GImGui;
  // The popup stack runs in opening order, so the popover opened last ends up on top.
  for (const ImGuiPopupData& popup : g.OpenPopupStack)
    if (popup.Window != nullptr && popup.Window->Active) ImGui::BringWindowToDisplayFront(popup.Window);
}

}  // namespace

// Runs every frame. The order of the branches below decides the stacking of dialogs opened in the
// same frame.
void show(app::OstrelApp& app, const app::UiContext& ui) {
  const ImVec2 screen = screen_size();
  const float sw = screen.x;
  const float sh = screen.y;
  // Cleared first, so only the dialogs begun in this frame are raised.
  frame_dialogs().clear();

  if (app.show_journal) {
    const auto size = rules::journal_window_size(sw, sh);
    hosted(app.show_journal, "journal_win", size, {0, 0},
           [&](bool& close) { journal_window(app, close, size.height); });
  }
  if (app.show_reports)
    hosted(app.show_reports, "reports_win", {440, 0}, {0, -20}, [&](bool& close) { reports_window(app, close); });
  if (app.show_error_details) {
    // With no error text, the flag is cleared and nothing is drawn.
    if (!app.last_error || app.last_error->empty()) {
      app.show_error_details = false;
    } else {
      // A copy is taken before drawing, so any change to last_error made later in this frame does
      // not alter the text being shown.
      const std::string error = *app.last_error;
      const auto size = rules::error_window_size(sw, sh);
      hosted(app.show_error_details, "error_win", size, {0, 0},
             [&](bool& close) { error_details_window(app, error, close, size.height); });
    }
  }
  if (app.show_settings)
    hosted(app.show_settings, "advanced_win", {420, 0}, {0, -20}, [&](bool& close) { settings_window(app, close); });
  if (app.show_all_recipients) {
    const auto size = rules::all_recipients_window_size(sw, sh);
    hosted(app.show_all_recipients, "all_recips_win", size, {0, 0},
           [&](bool& close) { all_recipients_window(app, close, size.height); });
  }
  if (app.show_history) {
    const auto size = rules::history_window_size(sh);
    hosted(app.show_history, "history_win", size, {0, 0},
           [&](bool& close) { history_window(app, close, size.height); });
  }
  if (app.show_smtp_settings) {
    const auto size = rules::smtp_window_size(sh);
    hosted(app.show_smtp_settings, "smtp_settings_win", size, {0, 0},
           [&](bool& close) { smtp_settings_window(app, ui, close, size.height); });
  }
  if (app.show_all_emails) {
    const auto size = rules::all_emails_window_size(sh);
    hosted(app.show_all_emails, "all_emails_win", size, {0, 0},
           [&](bool& close) { all_emails_window(app, close, size.height); });
  }

  // A confirmed risk warning: the setting saved first when the box was ticked, then the run.
  // The start clears the last error, so a failed save is put back unless the start failed too.
  const auto start_after_warning = [&](bool dont_show, bool& dismissed, bool& flag,
                                       void (app::OstrelApp::*start)(const app::UiContext&)) {
    std::optional<std::string> save_failure;
    if (dont_show) {
      dismissed = true;
      // Cleared first, so any value present after save_config is the save's own failure.
      app.last_error.reset();
      app.save_config();
      save_failure = app.last_error;
    }
    // The warning is closed before the run starts.
    flag = false;
    (app.*start)(ui);
    // For example, if the save fails with message M and the start succeeds and clears last_error,
    // M is put back. If the start fails with its own error, that error is kept.
    if (save_failure && !app.last_error) app.last_error = std::move(save_failure);
  };

  // The mode help builds its own window; the host acts on what it reports.
  const auto mode_help = [&](bool& flag, const char* id, std::string_view title, std::span<const HelpBlock> items,
                             void (app::OstrelApp::*open_example)()) {
    // Fresh each frame; mode_help_modal fills it in and this lambda reads it right after.
    ModeHelpFlags flags;
    mode_help_modal(id, title, items, flags);
    if (flags.example_pressed) (app.*open_example)();
    if (flags.variables_pressed) app.show_variables_help = true;
    // Follows the same rule as hosted: the window stays open only if it was neither closed nor
    // asked to close.
    flag = flags.open && !flags.close_requested;
  };
  if (app.show_wait_mode_help)
    mode_help(app.show_wait_mode_help, "mode_help_wait", "Режим «Ждать ответа»", wait_mode_help_items(),
              &app::OstrelApp::open_example_wait_template);
  if (app.show_template_help)
    mode_help(app.show_template_help, "mode_help_tpl", "Шаблон (.xlsx)", template_mode_help_items(),
              &app::OstrelApp::open_example_template);
  if (app.show_variables_help)
    hosted(app.show_variables_help, "vars_help", {420, 0}, {0, 10}, [&](bool& close) { variables_help(close); });

  if (app.show_ban_warning) {
    // The content only records presses; the host acts on them after the dialog has ended.
    bool recommendations = false;
    bool confirmed = false;
    hosted(app.show_ban_warning, "ban_warn", {460, 0}, {0, -20}, [&](bool& close) {
      ban_warning(close, recommendations, app.ban_warning_dont_show, confirmed, app.running);
    });
    if (recommendations) app.open_recommendations();
    if (confirmed)
      start_after_warning(app.ban_warning_dont_show, app.config.ban_warning_dismissed, app.show_ban_warning,
                          &app::OstrelApp::start_broadcast);
  }
  if (app.show_avito_warning) {
    bool confirmed = false;
    hosted(app.show_avito_warning, "avito_warn", {460, 0}, {0, -20},
           [&](bool& close) { avito_warning(close, app.avito_warning_dont_show, confirmed, app.running); });
    if (confirmed)
      start_after_warning(app.avito_warning_dont_show, app.config.avito_warning_dismissed, app.show_avito_warning,
                          &app::OstrelApp::start_avito);
  }
  // Raised only after every dialog is begun, then the list is cleared so no window pointer is kept
  // into the next frame.
  raise_dialogs();
  frame_dialogs().clear();
  // Popovers come after the dialogs, so they stay above them.
  raise_open_popovers();
}

}  // namespace ostrel::gui::ui::windows
