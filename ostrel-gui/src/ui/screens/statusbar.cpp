#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "ui/kit/animation.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/run_controls.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using statusbar::DotColour;
using statusbar::Indicator;

constexpr ImVec2 kStartSize(170, 40);
constexpr float kControlSpacing = 14;

const widgets::ButtonStyle kPauseStyle{.text_size = 12.5f,
                                       .text = palette::kBody,
                                       .fill = palette::kControlPill,
                                       .rounding = 9,
                                       .min_height = 34,
                                       .pointing_hand = true};
const widgets::ButtonStyle kRetryStyle{.text_size = 12.5f,
                                       .text = palette::kError,
                                       .fill = palette::kErrorBackground,
                                       .border_width = 1,
                                       .border = palette::kErrorBorder,
                                       .rounding = 9,
                                       .min_height = 34,
                                       .pointing_hand = true};

ImU32 dot_colour(DotColour dot) {
  switch (dot) {
    case DotColour::Accent:
      return palette::kAccent;
    case DotColour::Amber:
      return palette::kAmber;
    case DotColour::Error:
      return palette::kError;
    case DotColour::Captions:
      break;
  }
  return palette::kCaptions;
}

// The bottom panel and card of a bar, with the indicator at the left of its row.
class Bar {
 public:
  // `reason`: what the indicator's tooltip says (nothing: no tooltip).
  Bar(const char* id, const Indicator& indicator, std::string_view reason = {}) {
    panels::begin_bottom(id, 72, palette::kPage, {12, 20, 2, 12});
    const kit::FrameSize size = panels::fill_region();
    card_.emplace(kit::FrameStyle{palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
    start_ = ImGui::GetCursorScreenPos();
    height_ = size.height;
    left_.emplace(0, height_);
    left_->place(ImVec2(8, 8));
    const ImVec2 dot = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(8, 8));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot.x + 4, dot.y + 4), 3, dot_colour(indicator.dot), 16);
    left_->skip(ImGui::GetStyle().ItemSpacing.x);
    const kit::TextStyle style{.size = 11.5f, .colour = palette::kCaptions};
    const ImVec2 text_size = kit::text_size(indicator.text, style);
    left_->place(text_size);
    const ImVec2 text_at = ImGui::GetCursorScreenPos();
    kit::label(indicator.text, style);
    const ImVec2 hover_max(text_at.x + text_size.x, start_.y + height_);
    if (!reason.empty() && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(ImVec2(dot.x, start_.y), hover_max)) {
      // The reason whole, wrapped: a driver's failure can be long.
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32);
      ImGui::TextUnformatted(reason.data(), reason.data() + reason.size());
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
  }
  ~Bar() {
    card_->end();
    panels::end();
  }

  // Where the progress column starts, and its width by the row's width from there.
  float column_x() const { return left_->x() + 14; }
  float column_width(float reserved) const {
    return statusbar::progress_width(start_.x + ImGui::GetContentRegionAvail().x - column_x(), reserved);
  }

  // The track, its bar and the text under it, `top` points below the card's top; the text may
  // run on to `text_room`, past a narrower track.
  void progress(float top, float width, float text_room, uint64_t done, uint64_t total, const std::string& text) {
    const kit::TextStyle style = progress_style();
    const ImVec2 at(column_x(), start_.y + top);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(width, 6 + 4 + kit::text_size(text, style).y));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(at, ImVec2(at.x + width, at.y + 6), palette::kBorder, 999);
    const float fraction = statusbar::progress_fraction(done, total);
    if (fraction > 0) painter->AddRectFilled(at, ImVec2(at.x + width * fraction, at.y + 6), palette::kAccent, 999);
    ImGui::PushClipRect(ImVec2(at.x, at.y), ImVec2(at.x + std::max(width, text_room), start_.y + height_), true);
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 10));
    kit::label(text, style);
    ImGui::PopClipRect();
  }

  static kit::TextStyle progress_style() { return {.size = 11.5f, .colour = palette::kBody}; }

  // The right-hand group, from the right edge inwards.
  kit::RightToLeft controls() {
    ImGui::SetCursorScreenPos(start_);
    return kit::RightToLeft(kControlSpacing, height_);
  }

 private:
  std::optional<kit::Frame> card_;
  std::optional<panels::LeftToRight> left_;
  ImVec2 start_;
  float height_ = 0;
};

// The big start/stop button of the three bars.
void start_stop_button(kit::RightToLeft& row, bool run_flag, const app::SharedFlag& stop_flag, const char* idle_text,
                       bool start_allowed, const std::function<void()>& start) {
  row.place(kStartSize);
  const bool enabled = start_allowed || run_flag;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImRect rect(min, ImVec2(min.x + kStartSize.x, min.y + kStartSize.y));
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::InvisibleButton(run_flag ? "Остановить##start" : idle_text, kStartSize);
  ImGui::EndDisabled();
  const bool hovered = enabled && ImGui::IsItemHovered();
  const float t = kit::animate_bool(ImGui::GetID("##start_hover"), hovered);
  if (ImGui::IsRectVisible(ImVec2(rect.Min.x - 18, rect.Min.y - 18), ImVec2(rect.Max.x + 18, rect.Max.y + 18))) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (run_flag) {
      painter->AddRectFilled(rect.Min, rect.Max, palette::kDark, 11);
    } else if (start_allowed) {
      kit::soft_shadow(painter, rect, 11, ImVec2(0, 6), 18, palette::with_alpha(palette::kStartBlue, 0x50));
      widgets::paint_fire_blue(painter, rect, 11, t);
    } else {
      painter->AddRectFilled(rect.Min, rect.Max, palette::kStartDisabled, 11);
    }
    panels::paint_centred_text(painter, ImRect(rect.Min + ImVec2(12, 6), rect.Max - ImVec2(12, 6)),
                               run_flag ? "Остановить" : idle_text, {.size = 14, .colour = palette::kCard});
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (!clicked || !enabled) return;
  if (run_flag)
    stop_flag->exchange(true);
  else
    start();
}

// "Пауза" / "Продолжить": swaps in the negation of what it showed.
void pause_button(kit::RightToLeft& row, const app::SharedFlag& pause_flag) {
  const bool paused = pause_flag->load();
  const char* label = paused ? "Продолжить##pause" : "Пауза##pause";
  row.place(widgets::button_size(label, kPauseStyle));
  if (widgets::button(label, kPauseStyle)) pause_flag->exchange(!paused);
}

// True when clicked.
bool retry_button(kit::RightToLeft& row, const std::string& label) {
  row.place(widgets::button_size(label, kRetryStyle));
  return widgets::button(label, kRetryStyle).clicked;
}

void summary(kit::RightToLeft& row, const std::string& text) {
  const kit::TextStyle style{.size = 12.5f, .colour = palette::kCaptions};
  row.place(kit::text_size(text, style));
  kit::label(text, style);
}

struct Progress {
  float top = 0, reserved = 0;
  uint64_t done = 0, total = 0;
  std::vector<std::string> texts;  // the whole text first, then shorter ones

  // The least room the column takes before texts beside it give way: its track at the floor
  // and its whole text (which may run on past the track into the room there is).
  float wanted() const;
};

float Progress::wanted() const {
  const float whole = texts.empty() ? 0.0f : kit::text_size(texts.front(), Bar::progress_style()).x;
  return std::max(statusbar::kProgressMinWidth, whole);
}

// The room between the progress column's start and controls whose left edge is at `left`.
float room_before(const Bar& bar, float left) { return left - kControlSpacing - bar.column_x(); }

// After the controls: the progress column and the summary share the room left of them. The
// track narrows first; the summary is left out only when the track at its floor with the whole
// text would not fit beside it. The column never runs under the controls; where its whole text does not fit, the
// track is at its floor and the text falls back to a shorter form, then to an ellipsis.
void progress_and_summary(Bar& bar, kit::RightToLeft& row, float controls_left, const std::optional<Progress>& progress,
                          const std::string& summary_text) {
  if (!progress) {
    summary(row, summary_text);
    return;
  }
  float room = room_before(bar, controls_left);
  const float summary_width = kit::text_size(summary_text, {.size = 12.5f}).x;
  if (room - summary_width - kControlSpacing >= progress->wanted()) {
    summary(row, summary_text);
    room -= summary_width + kControlSpacing;
  }
  if (room <= 0) return;
  const kit::TextStyle style = Bar::progress_style();
  std::string text;
  for (const std::string& candidate : progress->texts) {
    if (kit::text_size(candidate, style).x <= room) {
      text = candidate;
      break;
    }
  }
  if (text.empty()) text = kit::ellipsized(progress->texts.back(), style, room);
  const float track =
      text == progress->texts.front() ? bar.column_width(progress->reserved) : statusbar::kProgressMinWidth;
  bar.progress(progress->top, std::min(track, room), room, progress->done, progress->total, text);
}

}  // namespace

namespace statusbar {

void cta_button(app::OstrelApp& app, const app::UiContext& ui, kit::RightToLeft& row, bool start_allowed) {
  start_stop_button(row, app.running, app.stop_flag, "Старт рассылки", start_allowed,
                    [&] { app.request_start_broadcast(ui); });
}

void show(app::OstrelApp& app, const app::UiContext& ui) {
  Bar bar("##messengers_statusbar", driver_indicator(app.driver_rx.has_value(), app.driver_status), app.driver_status);
  // The run's own figures, whatever became of the phone list meanwhile.
  const uint64_t sent = app.progress_sent, failed = app.progress_failed;
  const uint64_t done = messenger_done(sent, failed, app.progress_current);
  const uint64_t total = app.progress_total;
  std::optional<Progress> progress;
  if (progress_visible(app.running, app.progress_total, app.progress_current)) {
    const float each = messenger_seconds_each(app.random_pause, app.config.pause_min, app.config.pause_max);
    progress = Progress{14, 380, done, total,
                        app.running ? progress_texts(done, total, each) : messenger_done_texts(sent, failed)};
  }

  kit::RightToLeft row = bar.controls();
  cta_button(app, ui, row,
             messenger_start_allowed({.use_template = app.use_template,
                                      .wait_for_reply = app.wait_for_reply,
                                      .template_path = app.template_path,
                                      .phone_count = app.phones.size(),
                                      .check_only = app.check_only,
                                      .message = app.message}));
  if (app.running) pause_button(row, app.pause_flag);
  schedule_control(app, row);
  if (!app.running && !app.failed_phones.empty()) {
    // The whole label unless it would leave the progress column short of room.
    std::string label = messenger_retry_text(app.failed_phones.size());
    if (progress &&
        room_before(bar, ImGui::GetItemRectMin().x) - widgets::button_size(label, kRetryStyle).x - kControlSpacing <
            progress->wanted())
      label = email_retry_text(app.failed_phones.size());
    if (retry_button(row, label)) app.retry_failed(ui);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Отправить заново только номерам с ошибкой");
  }
  progress_and_summary(bar, row, ImGui::GetItemRectMin().x, progress,
                       messenger_summary(app.phones.size(), app.message));
}

}  // namespace statusbar

namespace email {

void cta_button(app::OstrelApp& app, const app::UiContext& ui, kit::RightToLeft& row, bool start_allowed) {
  start_stop_button(row, app.email_running, app.email_stop_flag, "Отправить", start_allowed,
                    [&] { app.start_email_campaign(ui); });
}

void statusbar(app::OstrelApp& app, const app::UiContext& ui) {
  const bool ready = app.smtp_config().is_ready();
  Bar bar("##email_statusbar", statusbar::smtp_indicator(ready));
  const uint64_t done = app.email_progress_done, total = app.email_progress_total;
  std::optional<Progress> progress;
  if (statusbar::progress_visible(app.email_running, total, done)) {
    const float each = statusbar::email_seconds_each(app.config.email_pause_min, app.config.email_pause_max);
    progress =
        Progress{16, 360, done, total,
                 app.email_running ? statusbar::progress_texts(done, total, each) : statusbar::email_done_texts(done)};
  }
  kit::RightToLeft row = bar.controls();
  cta_button(app, ui, row, statusbar::email_start_allowed(ready, app.emails.size(), app.email_subject, app.email_html));
  if (app.email_running) pause_button(row, app.email_pause_flag);
  if (!app.email_running) {
    schedule_control(app, row);
    // Each failed address keeps its columns from the current list (retry_email_failed).
    if (!app.failed_emails.empty() && retry_button(row, statusbar::email_retry_text(app.failed_emails.size())))
      app.retry_email_failed(ui);
  }
  progress_and_summary(bar, row, ImGui::GetItemRectMin().x, progress, statusbar::email_summary(app.emails.size()));
}

}  // namespace email

namespace websites {

void avito_cta(app::OstrelApp& app, const app::UiContext& ui, kit::RightToLeft& row, bool start_allowed) {
  start_stop_button(row, app.running, app.stop_flag, "Старт рассылки", start_allowed,
                    [&] { app.request_start_avito(ui); });
}

void statusbar(app::OstrelApp& app, const app::UiContext& ui) {
  Bar bar("##websites_statusbar", statusbar::avito_indicator(app.running));
  kit::RightToLeft row = bar.controls();
  avito_cta(app, ui, row, statusbar::avito_start_allowed(app.avito_url, app.avito_message));
  if (app.running) pause_button(row, app.pause_flag);
}

}  // namespace websites

}  // namespace ostrel::gui::ui
