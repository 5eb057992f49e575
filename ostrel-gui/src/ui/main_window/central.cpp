#include <imgui_internal.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/main_window/main_window.h"
#include "ui/screens/screens.h"
#include "ui/windows/windows.h"

namespace ostrel::gui::ui::central {
namespace {

constexpr float kSoonWidth = 440;
constexpr const char* kSoonText =
    "Автоответчик: автоматические ответы на входящие сообщения в мессенджерах по заданным правилам.";

// One line of text centred in the region's width, as an item.
void centred_text(std::string_view text, FontFace face, float size, ImU32 colour) {
  const float width = panels::text_size(text, face, size).x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - width) * 0.5f));
  panels::text(text, face, size, colour);
}

// The text wrapped within `width`, every line centred.
void centred_wrapped(std::string_view text, float width, FontFace face, float size, ImU32 colour) {
  ImFont* f = font(face, size);
  if (!f) return;
  const char* start = text.data();
  const char* end = text.data() + text.size();
  while (start < end) {
    const char* cut = f->CalcWordWrapPositionA(1.0f, start, end, width);
    if (cut == start) cut = start + 1;
    std::string_view line(start, static_cast<size_t>(cut - start));
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    centred_text(line, face, size, colour);
    start = cut;
    while (start < end && *start == ' ') ++start;
  }
}

void coming_soon() {
  ImGui::Dummy(ImVec2(0, std::max(0.28f * ImGui::GetContentRegionAvail().y, 40.0f)));
  const float card_width = std::min(kSoonWidth + 80, ImGui::GetContentRegionAvail().x);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - card_width) * 0.5f));
  panels::begin_card("##coming_soon", ImVec2(card_width, 0),
                     {.fill = palette::kCard, .border = palette::kCardBorder, .border_width = 1, .radius = 18,
                      .padding = ImVec2(40, 34)},
                     true);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  centred_text("🤖", FontFace::Proportional, 40, palette::kDark);
  ImGui::Dummy(ImVec2(0, 10));
  centred_text("Автоответчик", FontFace::Proportional, 20, palette::kDark);
  ImGui::Dummy(ImVec2(0, 6));
  const ImVec2 soon = panels::text_size("Скоро", FontFace::Proportional, 11.5f);
  const ImVec2 badge(soon.x + 24, soon.y + 8);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - badge.x) * 0.5f));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(badge);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(at, at + badge, palette::kSelected, 999);
  panels::text_in(painter, ImRect(at, at + badge), "Скоро", FontFace::Proportional, 11.5f, palette::kAccent);
  ImGui::Dummy(ImVec2(0, 14));
  centred_wrapped(kSoonText, std::min(kSoonWidth, ImGui::GetContentRegionAvail().x), FontFace::Proportional, 13.5f,
                  palette::kCaptions);
  ImGui::PopStyleVar();
  panels::end_card();
}

void settings_section(OstrelApp& app) {
  panels::text("Параметры", FontFace::Proportional, 22, palette::kDark);
  ImGui::Dummy(ImVec2(0, 14 - ImGui::GetStyle().ItemSpacing.y));
  panels::begin_card("##settings_page", ImVec2(0, 0),
                     {.fill = palette::kCard, .border = palette::kCardBorder, .border_width = 1, .radius = 16,
                      .padding = ImVec2(22, 20)},
                     true);
  ImGui::PushItemWidth(-FLT_MIN);
  windows::settings_page(app);
  ImGui::PopItemWidth();
  panels::end_card();
}

}  // namespace

void show(OstrelApp& app, const UiContext& ui) {
  switch (app.section) {
    case Section::Email: email::central(app, ui); return;
    case Section::Websites: websites::central(app, ui); return;
    default: break;
  }
  const float top = app.section == Section::Settings ? 14.0f : 12.0f;
  panels::begin_central("##central", palette::kPage, {12, 20, top, 4});
  switch (app.section) {
    case Section::Messengers: show_messengers(app, ui); break;
    case Section::Autoresponder: coming_soon(); break;
    case Section::Settings: settings_section(app); break;
    default: break;
  }
  panels::end();
}

void clamp_central_width() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float left = ImGui::GetCursorScreenPos().x;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float limit = std::max(viewport->WorkPos.x + viewport->WorkSize.x - 20 - left, 320.0f);
  if (ImGui::GetContentRegionAvail().x <= limit) return;
  window->WorkRect.Max.x = left + limit;
  window->ContentRegionRect.Max.x = left + limit;
}

}  // namespace ostrel::gui::ui::central
