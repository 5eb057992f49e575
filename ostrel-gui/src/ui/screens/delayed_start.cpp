/*
 * Draws the delayed-start control in two places, the status bar and the email screen, through one
 * shared routine. schedule_twin shows a chip with the stored start time and a cancel cross when a
 * time is stored. Otherwise it shows an "Отложить" button whose popover takes a typed time and, on
 * "Запланировать", stores the moment returned by the caller's parser. The stored time and the
 * typed text live in the app and are passed by reference, so clicks change the app directly. The
 * salt keeps each use's widget IDs and popover apart.
 */
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/popover.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/schedule.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

const widgets::ButtonStyle kCancelStyle{
    .text_size = 12, .text = palette::kAccent, .padding = ImVec2(2, 0), .pointing_hand = true};
const widgets::ButtonStyle kScheduleStyle{
    .text_size = 12.5f, .text = palette::kCard, .fill = palette::kAccent, .rounding = 8, .pointing_hand = true};
const kit::TextStyle kChipText{.size = 12, .colour = palette::kAccent};

using Parser = std::optional<core::SystemTime> (*)(std::string_view, core::SystemTime);

// The chip of a stored start: "Старт в ЧЧ:ММ" and its "×".
void chip(kit::RightToLeft& row, std::optional<core::SystemTime>& stored, const char* tooltip) {
  // Dereferences stored unchecked; schedule_twin calls chip only when a time is stored.
  const std::string text = "Старт в " + clock_time_text(*stored);
  const ImVec2 text_size = kit::text_size(text, kChipText);
  const ImVec2 cancel_size = widgets::button_size("×", kCancelStyle);
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float inner = std::max(text_size.y, cancel_size.y);
  // Ten pixels of padding on each side and six above and below match the frame margins {10, 10, 6,
  // 6}. For example, text 80 wide, a gap of 8 and a cross 12 wide give a width of 120.
  row.place(ImVec2(10 + text_size.x + gap + cancel_size.x + 10, 6 + inner + 6));
  kit::Frame frame({palette::kSelected, 0, 0, 9, {10, 10, 6, 6}});
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The shorter of text and cross is centred within inner; with inner 16 and text 14, the text
  // moves down by 1.
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + (inner - text_size.y) * 0.5f));
  kit::label(text, kChipText);
  ImGui::SetCursorScreenPos(ImVec2(at.x + text_size.x + gap, at.y + (inner - cancel_size.y) * 0.5f));
  // Clearing stored makes the twin draw the delay button from the next frame on. The tooltip
  // appears only when one is given, and the email control passes none.
  if (widgets::button("×", kCancelStyle)) stored.reset();
  if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
  frame.end();
}

// "Отложить" and its popover with the time field and "Запланировать".
void delay_button(kit::RightToLeft& row, std::optional<core::SystemTime>& stored, std::string& input, const char* salt,
                  core::SystemTime now, Parser parse) {
  const widgets::ButtonStyle style = widgets::bar_pill_style();
  row.place(widgets::button_size("Отложить", style));
  const widgets::Response button = widgets::button("Отложить", style);
  // Fills the field with the current clock time on the first open only; text typed earlier is
  // kept.
  if (button.clicked && input.empty()) input = clock_time_text(now);
  // A closed popover returns false here, and nothing below is drawn.
  if (!kit::begin_popover(ImGui::GetID(salt), button.min, button.max, button.clicked, 180)) return;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  kit::label("Запустить в (ЧЧ:ММ)", {.size = 11.5f, .colour = palette::kBody});
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::SetNextItemWidth(80);
  ImGui::InputText("##time", &input);
  ImGui::Dummy(ImVec2(0, 6));
  if (widgets::button("Запланировать", kScheduleStyle)) {
    // When parsing fails, the popover stays open and stored is left unchanged.
    if (const auto moment = parse(input, now)) {
      stored = moment;
      kit::close_popover();
    }
  }
  ImGui::PopStyleVar();
  kit::end_popover();
}

void schedule_twin(kit::RightToLeft& row, std::optional<core::SystemTime>& stored, std::string& input, const char* salt,
                   const char* tooltip, core::SystemTime now, Parser parse) {
  // Both controls use the same button labels, so this ID scope keeps their widgets apart.
  ImGui::PushID(salt);
  if (stored)
    chip(row, stored, tooltip);
  else
    delay_button(row, stored, input, salt, now, parse);
  ImGui::PopID();
}

}  // namespace

namespace statusbar {
void schedule_control(app::OstrelApp& app, kit::RightToLeft& row) {
  // The status-bar control is hidden entirely while a run is in progress.
  if (app.running) return;
  schedule_twin(row, app.scheduled_start, app.schedule_input, "schedule_popup", "Отменить отложенный старт", app.now(),
                &parse_schedule);
}
}  // namespace statusbar

namespace email {
void schedule_control(app::OstrelApp& app, kit::RightToLeft& row) {
  // Unlike the status bar, this control is drawn even while running, has no tooltip and parses
  // with parse_hhmm.
  schedule_twin(row, app.scheduled_email_start, app.email_schedule_input, "email_schedule_popup", nullptr, app.now(),
                &parse_hhmm);
}
}  // namespace email

}  // namespace ostrel::gui::ui
