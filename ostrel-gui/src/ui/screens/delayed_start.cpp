#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <optional>
#include <string>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/styled_button.h"
#include "ui/rules/schedule.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

const ButtonLooks kDelayLooks{.text_size = 12.5f, .text = palette::kBody, .fill = palette::kControlPill, .radius = 9,
                              .min_height = 34};
const ButtonLooks kCancelLooks{.text_size = 12, .text = palette::kAccent, .fill = 0, .padding = ImVec2(2, 0)};
const ButtonLooks kScheduleLooks{.text_size = 12.5f, .text = palette::kCard, .fill = palette::kAccent, .radius = 8};

using Parser = std::optional<core::SystemTime> (*)(std::string_view, core::SystemTime);

// The chip of a stored start: "Старт в ЧЧ:ММ" and its "×".
void chip(panels::Row& row, std::optional<core::SystemTime>& stored, const char* salt, const char* tooltip) {
  const std::string text = "Старт в " + clock_time_text(*stored);
  const std::string cancel = std::string("×##") + salt;
  const ImVec2 text_size = panels::text_size(text, FontFace::Proportional, 12);
  const ImVec2 cancel_size = styled_button_size(cancel.c_str(), kCancelLooks);
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const ImVec2 size(10 + text_size.x + gap + cancel_size.x + 10, 6 + std::max(text_size.y, cancel_size.y) + 6);
  row.right(size);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), palette::kSelected, 9);
  const float mid = at.y + size.y * 0.5f;
  ImGui::SetCursorScreenPos(ImVec2(at.x + 10, mid - text_size.y * 0.5f));
  panels::text(text, FontFace::Proportional, 12, palette::kAccent);
  ImGui::SetCursorScreenPos(ImVec2(at.x + 10 + text_size.x + gap, mid - cancel_size.y * 0.5f));
  if (styled_button(cancel.c_str(), kCancelLooks)) stored.reset();
  if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
}

// "Отложить" and its popup with the time field and "Запланировать".
void delay_button(panels::Row& row, std::optional<core::SystemTime>& stored, std::string& input, const char* salt,
                  core::SystemTime now, Parser parse) {
  const ImGuiID popup = ImGui::GetID(salt);
  const std::string label = std::string("Отложить##") + salt;
  row.right(styled_button_size(label.c_str(), kDelayLooks));
  const bool clicked = styled_button(label.c_str(), kDelayLooks);
  // A press outside an open popup closes it before the release: remember it was open.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID open_at_press = ImGui::GetID("##open_at_press");
  if (ImGui::IsItemActivated()) storage->SetBool(open_at_press, ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None));
  if (clicked) {
    if (input.empty()) input = clock_time_text(now);
    if (ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None)) ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
    else if (!storage->GetBool(open_at_press)) ImGui::OpenPopupEx(popup);
  }
  const ImVec2 anchor(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  const float button_top = ImGui::GetItemRectMin().y;
  ImGui::SetNextWindowPos(anchor);
  if (!ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings))
    return;
  // Kept inside the window: above the button when it does not fit below.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 size = ImGui::GetWindowSize();
  ImVec2 pos = anchor;
  if (pos.y + size.y > viewport->WorkPos.y + viewport->WorkSize.y) pos.y = button_top - size.y;
  pos.x = std::min(pos.x, viewport->WorkPos.x + viewport->WorkSize.x - size.x);
  pos.x = std::max(pos.x, viewport->WorkPos.x);
  pos.y = std::max(pos.y, viewport->WorkPos.y);
  ImGui::SetWindowPos(pos);

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::Dummy(ImVec2(180, 0));
  panels::text("Запустить в (ЧЧ:ММ)", FontFace::Proportional, 11.5f, palette::kBody);
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::SetNextItemWidth(80);
  ImGui::InputText((std::string("##") + salt + "_input").c_str(), &input);
  ImGui::Dummy(ImVec2(0, 6));
  if (styled_button("Запланировать", kScheduleLooks)) {
    if (const auto moment = parse(input, now)) {
      stored = moment;
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::PopStyleVar();
  if (ImGui::IsKeyPressed(ImGuiKey_Escape)) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void schedule_twin(panels::Row& row, std::optional<core::SystemTime>& stored, std::string& input, const char* salt,
                   const char* tooltip, core::SystemTime now, Parser parse) {
  ImGui::PushID(salt);
  if (stored) chip(row, stored, salt, tooltip);
  else delay_button(row, stored, input, salt, now, parse);
  ImGui::PopID();
}

}  // namespace

namespace statusbar {
void schedule_control(OstrelApp& app, panels::Row& row) {
  if (app.running) return;
  schedule_twin(row, app.scheduled_start, app.schedule_input, "schedule_popup", "Отменить отложенный старт", app.now(),
                &parse_schedule);
}
}  // namespace statusbar

namespace email {
void schedule_control(OstrelApp& app, panels::Row& row) {
  schedule_twin(row, app.scheduled_email_start, app.email_schedule_input, "email_schedule_popup", nullptr, app.now(),
                &parse_hhmm);
}
}  // namespace email

}  // namespace ostrel::gui::ui
