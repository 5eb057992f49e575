#include <imgui_internal.h>

#include <functional>
#include <string>

#include "app/ostrel_app.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/styled_button.h"
#include "ui/main_window/kit_stand_ins.h"
#include "ui/rules/run_controls.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using palette::hex;
using statusbar::Indicator;

constexpr ImVec2 kStartSize(170, 40);
constexpr float kControlSpacing = 14;

const ButtonLooks kPauseLooks{.text_size = 12.5f, .text = palette::kBody, .fill = palette::kControlPill, .radius = 9,
                              .min_height = 34};
const ButtonLooks kRetryLooks{.text_size = 12.5f, .text = palette::kError, .fill = palette::kErrorBackground,
                              .border = palette::kErrorBorder, .border_width = 1, .radius = 9, .min_height = 34};

// The bottom panel and card of a bar; the row starts with the indicator.
panels::Row begin_bar(const char* id, const Indicator& indicator) {
  panels::begin_bottom(id, 72, palette::kPage, {12, 20, 2, 12});
  panels::begin_card("##statusbar_card", ImVec2(0, 0),
                     {.fill = palette::kCard, .border = palette::kCardBorder, .border_width = 1, .radius = 14,
                      .padding = ImVec2(20, 0)});
  panels::Row row(0, kControlSpacing);
  row.set_spacing(0);
  row.left(ImVec2(8, 8));
  const ImVec2 dot = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(8, 8));
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot.x + 4, dot.y + 4), 3, hex(indicator.dot), 16);
  row.skip_left(ImGui::GetStyle().ItemSpacing.x);
  row.left(panels::text_size(indicator.text, FontFace::Proportional, 11.5f));
  panels::text(indicator.text, FontFace::Proportional, 11.5f, palette::kCaptions);
  row.set_spacing(kControlSpacing);
  return row;
}

void end_bar() {
  panels::end_card();
  panels::end();
}

// The track, its bar and the text under it, `top` points below the card's top.
void progress_column(panels::Row& row, float top, float reserved, uint64_t done, uint64_t total,
                     const std::string& text) {
  row.skip_left(14);
  const float width = statusbar::progress_width(row.right_edge() - row.left_edge(), reserved);
  const float text_height = panels::text_size(text, FontFace::Proportional, 11.5f).y;
  const ImVec2 column(width, 6 + 4 + text_height);
  const ImVec2 card_top = ImGui::GetWindowPos();
  row.left(ImVec2(width, 0));
  const ImVec2 at(ImGui::GetCursorScreenPos().x, card_top.y + top);
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(column);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(at, ImVec2(at.x + width, at.y + 6), palette::kBorder, 999);
  const float fraction = statusbar::progress_fraction(done, total);
  if (fraction > 0) painter->AddRectFilled(at, ImVec2(at.x + width * fraction, at.y + 6), palette::kAccent, 999);
  if (ImFont* f = font(FontFace::Proportional, 11.5f))
    painter->AddText(f, f->FontSize, ImVec2(at.x, at.y + 10), palette::kBody, text.c_str());
}

// The big start/stop button of the three bars.
void start_stop_button(panels::Row& row, bool run_flag, const SharedFlag& stop_flag, const char* idle_text,
                       bool start_allowed, const std::function<void()>& start) {
  row.right(kStartSize);
  const bool enabled = start_allowed || run_flag;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + kStartSize.x, min.y + kStartSize.y);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::InvisibleButton(run_flag ? "Остановить##start" : idle_text, kStartSize);
  ImGui::EndDisabled();
  const bool hovered = enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  const float t = stand_in::animate_bool(ImGui::GetID("##start_hover"), enabled && hovered);
  if (ImGui::IsRectVisible(ImVec2(min.x - 18, min.y - 18), ImVec2(max.x + 18, max.y + 18))) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (run_flag) {
      painter->AddRectFilled(min, max, palette::kDark, 11);
    } else if (start_allowed) {
      stand_in::soft_shadow(painter, ImVec2(min.x, min.y + 6), ImVec2(max.x, max.y + 6), 11, 18, hex(0x2555D6, 0x50));
      stand_in::paint_fire_blue(painter, min, max, 11, t);
    } else {
      painter->AddRectFilled(min, max, hex(0x9EB2E0), 11);
    }
    panels::text_in(painter, ImRect(ImVec2(min.x + 12, min.y + 6), ImVec2(max.x - 12, max.y - 6)),
                    run_flag ? "Остановить" : idle_text, FontFace::Proportional, 14, palette::kCard);
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!clicked || !enabled) return;
  if (run_flag) stop_flag->exchange(true);
  else start();
}

// "Пауза" / "Продолжить": swaps in the negation of what it showed.
void pause_button(panels::Row& row, const SharedFlag& pause_flag) {
  const bool paused = pause_flag->load();
  const char* label = paused ? "Продолжить##pause" : "Пауза##pause";
  row.right(styled_button_size(label, kPauseLooks));
  if (styled_button(label, kPauseLooks)) pause_flag->exchange(!paused);
}

void summary(panels::Row& row, const std::string& text) {
  row.right(panels::text_size(text, FontFace::Proportional, 12.5f));
  panels::text(text, FontFace::Proportional, 12.5f, palette::kCaptions);
}

}  // namespace

namespace statusbar {

void cta_button(OstrelApp& app, const UiContext& ui, panels::Row& row, bool start_allowed) {
  start_stop_button(row, app.running, app.stop_flag, "Старт рассылки", start_allowed,
                    [&] { app.request_start_broadcast(ui); });
}

void show(OstrelApp& app, const UiContext& ui) {
  panels::Row row = begin_bar("##messengers_statusbar", driver_indicator(app.driver_rx.has_value(), app.driver_status));
  uint64_t sent = 0, failed = 0;
  for (const RecipientStatus status : app.phone_status) {
    sent += status == RecipientStatus::Sent ? 1 : 0;
    failed += status == RecipientStatus::Failed ? 1 : 0;
  }
  const uint64_t done = app.use_template ? app.progress_current : sent + failed;
  const uint64_t total = app.progress_total;
  if (progress_visible(app.running, app.progress_total, app.progress_current)) {
    const std::string text =
        app.running ? progress_text(done, total, messenger_seconds_each(app.random_pause, app.config.pause_min, app.config.pause_max))
                    : messenger_done_text(sent, failed);
    progress_column(row, 14, 380, done, total, text);
  }

  const bool allowed = messenger_start_allowed({.use_template = app.use_template,
                                                .wait_for_reply = app.wait_for_reply,
                                                .template_path = app.template_path,
                                                .phone_count = app.phones.size(),
                                                .check_only = app.check_only,
                                                .message = app.message});
  cta_button(app, ui, row, allowed);
  if (app.running) pause_button(row, app.pause_flag);
  schedule_control(app, row);
  if (!app.running && !app.failed_phones.empty()) {
    const std::string label = messenger_retry_text(app.failed_phones.size());
    row.right(styled_button_size(label.c_str(), kRetryLooks));
    if (styled_button(label.c_str(), kRetryLooks)) app.retry_failed(ui);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Отправить заново только номерам с ошибкой");
  }
  summary(row, messenger_summary(app.phones.size(), app.message));
  end_bar();
}

}  // namespace statusbar

namespace email {

void cta_button(OstrelApp& app, const UiContext& ui, panels::Row& row, bool start_allowed) {
  start_stop_button(row, app.email_running, app.email_stop_flag, "Отправить", start_allowed,
                    [&] { app.start_email_campaign(ui); });
}

void statusbar(OstrelApp& app, const UiContext& ui) {
  const bool ready = app.smtp_config().is_ready();
  panels::Row row = begin_bar("##email_statusbar", statusbar::smtp_indicator(ready));
  const uint64_t done = app.email_progress_done, total = app.email_progress_total;
  if (statusbar::progress_visible(app.email_running, total, done)) {
    const std::string text =
        app.email_running
            ? statusbar::progress_text(done, total, statusbar::email_seconds_each(app.config.email_pause_min, app.config.email_pause_max))
            : statusbar::email_done_text(done);
    progress_column(row, 16, 360, done, total, text);
  }
  cta_button(app, ui, row, statusbar::email_start_allowed(ready, app.emails.size(), app.email_subject, app.email_html));
  if (app.email_running) pause_button(row, app.email_pause_flag);
  if (!app.email_running) {
    schedule_control(app, row);
    if (!app.failed_emails.empty()) {
      const std::string label = statusbar::email_retry_text(app.failed_emails.size());
      row.right(styled_button_size(label.c_str(), kRetryLooks));
      // Each failed address keeps its columns from the current list (retry_email_failed).
      if (styled_button(label.c_str(), kRetryLooks)) app.retry_email_failed(ui);
    }
  }
  summary(row, statusbar::email_summary(app.emails.size()));
  end_bar();
}

}  // namespace email

namespace websites {

void avito_cta(OstrelApp& app, const UiContext& ui, panels::Row& row, bool start_allowed) {
  start_stop_button(row, app.running, app.stop_flag, "Старт рассылки", start_allowed,
                    [&] { app.request_start_avito(ui); });
}

void statusbar(OstrelApp& app, const UiContext& ui) {
  panels::Row row = begin_bar("##websites_statusbar", statusbar::avito_indicator(app.running));
  avito_cta(app, ui, row, statusbar::avito_start_allowed(app.avito_url, app.avito_message));
  if (app.running) pause_button(row, app.pause_flag);
  end_bar();
}

}  // namespace websites

}  // namespace ostrel::gui::ui
