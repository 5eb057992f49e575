/*
 * Draws the websites screen: a top strip for choosing the platform and the browser, and a
 * scrolling body of cards for the Avito mailing (start note, category link, message, options). The
 * widgets edit fields of OstrelApp in place each frame. Only the pause fields write the config
 * back, through save_config, and the ledger button calls clear_avito_ledger. central() works out
 * the column width and opens the scrolling child. avito_central() then stacks the error banner and
 * the cards in a fixed order, each card wrapped in a kit::Frame.
 */
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/ostrel_app.h"
#include "ui/kit/error_banner.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/drag_range.h"
#include "ui/rules/email_preview.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using palette::hex;

// The frame style shared by the link, message and options cards.
constexpr kit::FrameStyle kFormCard{palette::kCard, 1.0f, palette::kCardBorder, 14.0f, {20, 20, 16, 16}};

void caption(std::string_view s) { kit::label(s, {13.5f, palette::kDark, FontFace::Strong}); }
void hint_line(std::string_view s) { kit::wrapped_label(s, {11.5f, palette::kCaptions}); }
void small_caption(std::string_view s) { kit::label(s, {11.5f, palette::kCaptions}); }

// The font and text colour are pushed only around the checkbox and popped in reverse order, so the
// style stacks stay balanced; returns ImGui's changed flag.
bool check_box(const char* label, bool* value) {
  ImGui::PushFont(kit::font_of({12.5f, 0}));
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kBody);
  const bool changed = ImGui::Checkbox(label, value);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return changed;
}

// A whole-number drag value, kept within its range before it is drawn, so a stored value
// out of range (a hand-edited config.toml) is neither shown nor written back as it was.
bool drag_u32(const char* id, uint32_t& value, rules::DragRange range, const char* format) {
  rules::keep_in_range(value, range);
  ImGui::SetNextItemWidth(110);
  // Speed 0.25 moves the value one unit per four pixels of mouse drag.
  const bool changed = ImGui::DragScalar(id, ImGuiDataType_U32, &value, 0.25f, &range.min, &range.max, format,
                                         ImGuiSliderFlags_AlwaysClamp);
  // Clamps again after the drag, so the caller never keeps a value outside the range, whatever
  // ImGui left in it.
  rules::keep_in_range(value, range);
  return changed;
}

// Pushes two colours and two style vars; pop_field_style pops exactly these counts, so every push
// must be matched by one pop.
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

void start_note(float width) {
  kit::Frame note({.fill = palette::kSelected, .rounding = 12, .margin = {14, 14, 10, 10}}, {.width = width});
  kit::wrapped_label(
      "При старте откроется браузер. Если вы не вошли в Авито — авторизуйтесь в нём и подождите: рассылка "
      "начнётся сама, а сессия сохранится для будущих запусков.",
      {12.5f, palette::kAccent});
}

void link_card(app::OstrelApp& app, float width) {
  kit::Frame card(kFormCard, {.width = width});
  caption("Ссылка на категорию Авито");
  ImGui::Dummy(ImVec2(0, 8));
  push_field_style(ImVec2(12, 10));
  ImGui::SetNextItemWidth(card.content_width());
  ImGui::InputTextWithHint("##avito_url", "https://www.avito.ru/moskva/…/kategoriya?…", &app.avito_url);
  pop_field_style();
  ImGui::Dummy(ImVec2(0, 4));
  hint_line("Вставьте адрес страницы категории/поиска — приложение пройдёт по объявлениям постранично.");
}

void message_card(app::OstrelApp& app, float width) {
  kit::Frame card(kFormCard, {.width = width});
  kit::caption_with_count("Сообщение", {13.5f, palette::kDark, FontFace::Strong},
                          rules::char_count_text(app.avito_message), {11, palette::kCaptions, FontFace::Monospace});
  ImGui::Dummy(ImVec2(0, 8));
  push_field_style(ImVec2(12, 12));
  kit::multiline_with_hint("##avito_message", "Здравствуйте! Ваше объявление ещё актуально?", app.avito_message,
                           ImVec2(card.content_width(), 120));
  pop_field_style();
  ImGui::Dummy(ImVec2(0, 4));
  hint_line("Спинтакс {привет|здравствуйте} — каждому продавцу уходит свой вариант (меньше «шаблонности»).");
}

void options_card(app::OstrelApp& app, float width) {
  kit::Frame card(kFormCard, {.width = width});
  caption("Опции");
  ImGui::Dummy(ImVec2(0, 10));

  check_box("Пауза между сообщениями", &app.avito_random_pause);
  if (app.avito_random_pause) {
    ImGui::SameLine(0, 8);
    ImGui::AlignTextToFramePadding();
    small_caption("от");
    ImGui::SameLine();
    // The first pause field; its changed flag is combined with the second's below.
    bool changed = drag_u32("##avito_pause_min", app.config.avito_pause_min, rules::kAvitoPauseRange, "%u c");
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    small_caption("до");
    ImGui::SameLine();
    // `|=` rather than `||` keeps the second field drawn every frame, and either change triggers a
    // single save_config. The two fields are clamped only to the shared range, each on its own.
    changed |= drag_u32("##avito_pause_max", app.config.avito_pause_max, rules::kAvitoPauseRange, "%u c");
    if (changed) app.save_config();
  }

  ImGui::Dummy(ImVec2(0, 6));
  check_box("Ограничение сообщений", &app.avito_limit_enabled);
  if (app.avito_limit_enabled) {
    ImGui::SameLine(0, 8);
    // This value lives on app rather than app.config, and no save is triggered here.
    drag_u32("##avito_limit", app.avito_limit, rules::kAvitoLimitRange, "%u шт.");
  }

  ImGui::Dummy(ImVec2(0, 6));
  check_box("Исключать повторы (кому уже писал)", &app.avito_dedup);

  ImGui::Dummy(ImVec2(0, 10));
  widgets::ButtonStyle clear = kit::flat_text_button(11.5f, palette::kError);
  clear.fill = palette::kErrorBackground;
  clear.border = palette::kErrorBorder;
  clear.border_width = 1;
  clear.rounding = 8;
  clear.min_height = 26;
  const ImVec2 clear_size = widgets::button_size("Очистить журнал", clear);
  // Centres the ledger text vertically against the button: offset = floor((button height − text
  // height) / 2), e.g. 26 and 14 give 6. The cursor then returns to the row start, so RightToLeft
  // puts the button at the right end of the same row.
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const std::string ledger = fmt::format("В журнале: {} продавцов/объявлений", app.avito_contacted_count);
  ImGui::SetCursorScreenPos(
      ImVec2(row.x, row.y + std::floor((clear_size.y - kit::text_size(ledger, {11.5f, 0}).y) * 0.5f)));
  small_caption(ledger);
  ImGui::SetCursorScreenPos(row);
  kit::RightToLeft right(0, clear_size.y);
  right.place(clear_size);
  if (widgets::button("Очистить журнал", clear)) app.clear_avito_ledger();
}

}  // namespace

namespace websites {

void avito_central(app::OstrelApp& app, float width) {
  // A vertical item spacing of 0 leaves all vertical gaps to the Dummy calls.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
  // The banner returns true when its cross is clicked; resetting last_error removes it from the
  // next frame.
  if (app.last_error) {
    if (kit::error_banner(*app.last_error, "×##avito_error", {.text_size = 12.5f, .cross_size = 12}, width))
      app.last_error.reset();
    ImGui::Dummy(ImVec2(0, 12));
  }
  start_note(width);
  ImGui::Dummy(ImVec2(0, 12));
  link_card(app, width);
  ImGui::Dummy(ImVec2(0, 14));
  message_card(app, width);
  ImGui::Dummy(ImVec2(0, 14));
  options_card(app, width);
  ImGui::Dummy(ImVec2(0, 12));
  ImGui::PopStyleVar();
}

void strip(app::OstrelApp& app) {
  panels::begin_top("##websites_strip", email::kStripHeight, palette::kPage, {12, 20, 10, 2});
  const kit::FrameSize size = panels::fill_region();
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
  panels::LeftToRight row(10, size.height);
  const kit::TextStyle caption_style{12, palette::kCaptions};
  const auto caption_at = [&](std::string_view text) {
    row.place(kit::text_size(text, caption_style));
    kit::label(text, caption_style);
  };
  // kSites and kPlatforms are index-aligned, and the current platform cast to size_t is the
  // selected index, so the Platform values must match these positions.
  static constexpr widgets::SegmentItem kSites[] = {{"Авито", true}, {"Юла", false}, {"Дром", false}};
  static constexpr app::Platform kPlatforms[] = {app::Platform::Avito, app::Platform::Yula, app::Platform::Drom};
  caption_at("Площадка");
  row.place(kit::segment_size(kSites));
  // PushID keeps the two segment controls' widget ids apart.
  ImGui::PushID("site");
  if (const auto picked = widgets::segment(kSites, static_cast<size_t>(app.platform)))
    if (kSites[*picked].enabled) app.platform = kPlatforms[*picked];
  ImGui::PopID();
  row.skip(18);
  caption_at("Браузер");
  static constexpr widgets::SegmentItem kBrowsers[] = {{"Chrome", true}, {"Firefox", true}};
  row.place(kit::segment_size(kBrowsers));
  ImGui::PushID("browser");
  // Index 0 is Chrome; any other pick selects Firefox.
  if (const auto picked = widgets::segment(kBrowsers, app.use_chrome ? 0 : 1)) app.use_chrome = *picked == 0;
  ImGui::PopID();
  card.end();
  panels::end();
}

void central(app::OstrelApp& app, const app::UiContext&) {
  panels::begin_central("##websites_body", palette::kPage, {12, 20, 12, 4});
  kit::clamp_central_width();
  const ImGuiViewport* view = ImGui::GetMainViewport();
  const float left = ImGui::GetCursorScreenPos().x;
  // The width from the cursor to the viewport's right edge less 20, never below 320.
  const float w = std::max(view->WorkPos.x + view->WorkSize.x - 20 - left, 320.0f);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, hex(0, 0));
  // The height is kept at least 1, so a zero or negative available height is not taken by ImGui as
  // "fill the rest".
  if (ImGui::BeginChild("##websites_scroll", ImVec2(avail.x, std::max(avail.y, 1.0f)))) {
    // Reads whether the child has a vertical scrollbar, so its width can be taken off the column.
    const float scrollbar = ImGui::GetCurrentWindow()->ScrollbarY ? ImGui::GetStyle().ScrollbarSize : 0.0f;
    // The column is the smaller of w and the space left beside the scrollbar, at least 1; e.g. w
    // 900, avail 700, scrollbar 14 gives 686.
    avito_central(app, std::max(std::min(w, avail.x - scrollbar), 1.0f));
  }
  // EndChild is called whatever BeginChild returned, as ImGui requires.
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  panels::end();
}

}  // namespace websites
}  // namespace ostrel::gui::ui
