#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/main_window/main_window.h"
#include "ui/rules/drag_range.h"
#include "ui/rules/email_preview.h"
#include "ui/screens/mail_draw.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using namespace mail_draw;
using palette::hex;

constexpr FrameStyle form_card(float width) {
  return {.fill = palette::kCard, .border = palette::kCardBorder, .radius = 14, .margins = {20, 20, 16, 16}, .width = width};
}

void caption(const char* s) { text(s, 13.5f, palette::kDark, FontFace::Strong); }
void hint_line(std::string_view s, float width) { text_wrapped(s, 11.5f, palette::kCaptions, width); }

bool check_box(const char* label, bool* value) {
  push_font(12.5f);
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kBody);
  const bool changed = ImGui::Checkbox(label, value);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return changed;
}

// A whole-number drag value kept within its range, also when the stored value is not.
bool drag_u32(const char* id, uint32_t& value, rules::DragRange range, const char* format) {
  rules::keep_in_range(value, range);
  ImGui::SetNextItemWidth(110);
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_U32, &value, 0.25f, &range.min, &range.max, format,
                                         ImGuiSliderFlags_AlwaysClamp);
  rules::keep_in_range(value, range);
  return changed;
}

void push_field_style(ImVec2 padding) {
  ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::kField);
  ImGui::PushStyleColor(ImGuiCol_Border, palette::kBorder);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
}
void pop_field_style() {
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
}

void error_banner(OstrelApp& app, float width) {
  if (!app.last_error) return;
  bool dismiss = false;
  {
    Frame banner({.fill = palette::kErrorBackground,
                  .border = palette::kErrorBorder,
                  .radius = 12,
                  .margins = {14, 14, 10, 10},
                  .width = width});
    constexpr ButtonStyle cross{.text_size = 12, .text = palette::kError};
    const float cross_width = button_size("×##avito_error", cross).x;
    text_wrapped(*app.last_error, 12.5f, palette::kError, std::max(banner.content_width() - cross_width - 8, 40.0f));
    align_right(cross_width, banner.content_right());
    dismiss = button("×##avito_error", cross);
  }
  if (dismiss) app.last_error.reset();
  space(12);
}

void start_note(float width) {
  Frame note({.fill = palette::kSelected, .radius = 12, .margins = {14, 14, 10, 10}, .width = width});
  text_wrapped(
      "При старте откроется браузер. Если вы не вошли в Авито — авторизуйтесь в нём и подождите: рассылка "
      "начнётся сама, а сессия сохранится для будущих запусков.",
      12.5f, palette::kAccent, note.content_width());
}

void link_card(OstrelApp& app, float width) {
  Frame card(form_card(width));
  caption("Ссылка на категорию Авито");
  space(8);
  push_field_style(ImVec2(12, 10));
  ImGui::SetNextItemWidth(card.content_width());
  ImGui::InputTextWithHint("##avito_url", "https://www.avito.ru/moskva/…/kategoriya?…", &app.avito_url);
  pop_field_style();
  space(4);
  hint_line("Вставьте адрес страницы категории/поиска — приложение пройдёт по объявлениям постранично.",
            card.content_width());
}

void message_card(OstrelApp& app, float width) {
  Frame card(form_card(width));
  caption("Сообщение");
  const std::string count = rules::char_count_text(app.avito_message);
  align_right(text_size(count, 11, FontFace::Monospace).x, card.content_right());
  text(count, 11, palette::kCaptions, FontFace::Monospace);
  space(8);
  push_field_style(ImVec2(12, 12));
  multiline_with_hint("##avito_message", "Здравствуйте! Ваше объявление ещё актуально?", app.avito_message,
                      ImVec2(card.content_width(), 120));
  pop_field_style();
  space(4);
  hint_line("Спинтакс {привет|здравствуйте} — каждому продавцу уходит свой вариант (меньше «шаблонности»).",
            card.content_width());
}

void small_caption(const char* s) { text(s, 11.5f, palette::kCaptions); }

void options_card(OstrelApp& app, float width) {
  Frame card(form_card(width));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
  caption("Опции");
  space(10);

  check_box("Пауза между сообщениями", &app.avito_random_pause);
  if (app.avito_random_pause) {
    ImGui::SameLine(0, 8);
    ImGui::AlignTextToFramePadding();
    small_caption("от");
    ImGui::SameLine();
    bool changed = drag_u32("##avito_pause_min", app.config.avito_pause_min, rules::kAvitoPauseRange, "%u c");
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    small_caption("до");
    ImGui::SameLine();
    changed |= drag_u32("##avito_pause_max", app.config.avito_pause_max, rules::kAvitoPauseRange, "%u c");
    if (changed) app.save_config();
  }

  space(6);
  check_box("Ограничение сообщений", &app.avito_limit_enabled);
  if (app.avito_limit_enabled) {
    ImGui::SameLine(0, 8);
    drag_u32("##avito_limit", app.avito_limit, rules::kAvitoLimitRange, "%u шт.");
  }

  space(6);
  check_box("Исключать повторы (кому уже писал)", &app.avito_dedup);

  space(10);
  constexpr ButtonStyle clear{.text_size = 11.5f,
                              .text = palette::kError,
                              .fill = palette::kErrorBackground,
                              .border = palette::kErrorBorder,
                              .radius = 8,
                              .min_height = 26};
  const float row_top = ImGui::GetCursorScreenPos().y;
  const std::string ledger = fmt::format("В журнале: {} продавцов/объявлений", app.avito_contacted_count);
  const ImVec2 clear_size = button_size("Очистить журнал", clear);
  ImGui::SetCursorScreenPos(
      ImVec2(ImGui::GetCursorScreenPos().x, row_top + (clear_size.y - text_size(ledger, 11.5f).y) * 0.5f));
  small_caption(ledger.c_str());
  align_right(clear_size.x, card.content_right());
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top));
  if (button("Очистить журнал", clear)) app.clear_avito_ledger();
  ImGui::PopStyleVar();
}

}  // namespace

namespace websites {

void avito_central(OstrelApp& app, float width) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
  error_banner(app, width);
  start_note(width);
  space(12);
  link_card(app, width);
  space(14);
  message_card(app, width);
  space(14);
  options_card(app, width);
  space(12);
  ImGui::PopStyleVar();
}

void strip(OstrelApp& app) {
  const PanelArea panel = begin_panel(palette::kPage, {12, 20, 10, 2});
  const ImVec2 avail(panel.width, panel.height);
  Frame card({.fill = palette::kCard,
              .border = palette::kCardBorder,
              .radius = 14,
              .margins = {20, 20, 0, 0},
              .width = avail.x,
              .min_height = avail.y});
  const float top = ImGui::GetCursorScreenPos().y;
  const float row_height = 32;
  const float row_top = top + (avail.y - row_height) * 0.5f;
  const float left = ImGui::GetCursorScreenPos().x;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, 0));

  const float caption_height = text_size("Площадка", 12).y;
  ImGui::SetCursorScreenPos(ImVec2(left, row_top + (row_height - caption_height) * 0.5f));
  text("Площадка", 12, palette::kCaptions);
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top));
  static constexpr std::pair<const char*, bool> kSites[] = {{"Авито", true}, {"Юла", false}, {"Дром", false}};
  static constexpr Platform kPlatforms[] = {Platform::Avito, Platform::Yula, Platform::Drom};
  if (const auto picked = segment("avito_site", kSites, static_cast<size_t>(app.platform)))
    if (kSites[*picked].second) app.platform = kPlatforms[*picked];
  ImGui::SameLine(0, 10 + 18 + 10);
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_height - caption_height) * 0.5f));
  text("Браузер", 12, palette::kCaptions);
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top));
  static constexpr std::pair<const char*, bool> kBrowsers[] = {{"Chrome", true}, {"Firefox", true}};
  if (const auto picked = segment("avito_browser", kBrowsers, app.use_chrome ? 0 : 1)) app.use_chrome = *picked == 0;
  ImGui::PopStyleVar();
}

void central(OstrelApp& app, const UiContext&) {
  const PanelArea area = begin_panel(palette::kPage, {12, 20, 12, 4});
  central::clamp_central_width();
  const float window_right = ImGui::GetMainViewport()->Pos.x + ImGui::GetMainViewport()->Size.x;
  const float w = std::max(window_right - 20 - area.left, 320.0f);
  const float body_width = std::min(area.width, w);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, hex(0, 0));
  if (ImGui::BeginChild("##websites_scroll", ImVec2(area.width, area.height))) {
    const float scrollbar = ImGui::GetCurrentWindow()->ScrollbarY ? ImGui::GetStyle().ScrollbarSize : 0.0f;
    avito_central(app, std::max(std::min(body_width, area.width - scrollbar), 1.0f));
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}

}  // namespace websites
}  // namespace ostrel::gui::ui
