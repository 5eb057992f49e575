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

using statusbar::DoneFigures;
using statusbar::DotColour;
using statusbar::Indicator;

constexpr ImVec2 kStartSize(170, 40);
constexpr float kControlSpacing = 14;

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

// The bottom panel and card of a bar, with the indicator at the left of its row: its dot, and
// its text where the row has room for it (else the dot's tooltip says it).
class Bar {
 public:
  // `reason`: what the indicator's tooltip adds (nothing: no tooltip while the text is shown).
  Bar(const char* id, const Indicator& indicator, std::string_view reason = {})
      : indicator_(indicator), reason_(reason) {
    panels::begin_bottom(id, 72, palette::kPage, {12, 20, 2, 12});
    const kit::FrameSize size = panels::fill_region();
    card_.emplace(kit::FrameStyle{palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
    start_ = ImGui::GetCursorScreenPos();
    height_ = size.height;
    left_.emplace(0, height_);
    left_->place(ImVec2(8, 8));
    dot_ = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(8, 8));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot_.x + 4, dot_.y + 4), 3, dot_colour(indicator.dot), 16);
    dot_right_ = left_->x();
    left_->skip(ImGui::GetStyle().ItemSpacing.x);
    text_size_ = kit::text_size(indicator.text, kIndicatorStyle);
    text_right_ = left_->x() + text_size_.x;
  }
  ~Bar() {
    card_->end();
    panels::end();
  }

  // The indicator's text in the row, or only in the dot's tooltip.
  void indicator(bool text_in_row) {
    text_in_row_ = text_in_row;
    float hover_right = dot_.x + 8;
    if (text_in_row) {
      left_->place(text_size_);
      kit::label(indicator_.text, kIndicatorStyle);
      hover_right = text_right_;
    }
    if (reason_.empty() && text_in_row) return;
    if (!ImGui::IsWindowHovered() ||
        !ImGui::IsMouseHoveringRect(ImVec2(dot_.x, start_.y), ImVec2(hover_right, start_.y + height_)))
      return;
    // The reason whole, wrapped: a driver's failure can be long.
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32);
    if (!text_in_row) ImGui::TextUnformatted(indicator_.text.data(), indicator_.text.data() + indicator_.text.size());
    if (!reason_.empty()) ImGui::TextUnformatted(reason_.data(), reason_.data() + reason_.size());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }

  // Where the progress column starts, with the indicator's text in the row or without it.
  float column_x(bool text_in_row) const { return (text_in_row ? text_right_ : dot_right_) + 14; }
  float column_x() const { return column_x(text_in_row_); }

  // The track, its bar and the text under it, `top` points below the card's top; the text may
  // run on to `text_room`, past a narrower track. `tooltip`: what hovering the column shows.
  void progress(float top, float width, float text_room, uint64_t done, uint64_t total, const std::string& text,
                std::string_view tooltip) {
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
    const ImVec2 column_max(at.x + std::max(width, kit::text_size(text, style).x), start_.y + height_);
    if (!tooltip.empty() && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(ImVec2(at.x, start_.y), column_max))
      ImGui::SetTooltip("%.*s", static_cast<int>(tooltip.size()), tooltip.data());
  }

  static kit::TextStyle progress_style() { return {.size = 11.5f, .colour = palette::kBody}; }

  // The right-hand group, from the right edge inwards.
  kit::RightToLeft controls() {
    ImGui::SetCursorScreenPos(start_);
    return kit::RightToLeft(kControlSpacing, height_);
  }

 private:
  static constexpr kit::TextStyle kIndicatorStyle{.size = 11.5f, .colour = palette::kCaptions};

  Indicator indicator_;
  std::string_view reason_;
  std::optional<kit::Frame> card_;
  std::optional<panels::LeftToRight> left_;
  ImVec2 start_, dot_, text_size_;
  float height_ = 0, dot_right_ = 0, text_right_ = 0;
  bool text_in_row_ = true;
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
  const widgets::ButtonStyle style = widgets::bar_pill_style();
  row.place(widgets::button_size(label, style));
  if (widgets::button(label, style)) pause_flag->exchange(!paused);
}

constexpr kit::TextStyle kSummaryStyle{.size = 12.5f, .colour = palette::kCaptions};

void summary(kit::RightToLeft& row, const std::string& text) {
  row.place(kit::text_size(text, kSummaryStyle));
  kit::label(text, kSummaryStyle);
}

struct Progress {
  float top = 0;
  uint64_t done = 0, total = 0;
  std::vector<std::string> texts;  // the whole text first, then shorter ones
  std::string more;                // what the tooltip adds to the whole text, if anything

  // The least room the column takes with its whole text, `whole`, or with its shortest: the
  // track at its floor, or the text (which may run on past the track into the room there is).
  float least_room(bool whole) const {
    const float text =
        texts.empty() ? 0.0f : kit::text_size(whole ? texts.front() : texts.back(), Bar::progress_style()).x;
    return std::max(statusbar::kProgressMinWidth, text);
  }
};

// What a short row keeps, one rule at every width. Always: the indicator's dot, the start/stop
// button, pause, the delayed-start control and the progress track at its floor of 120 with a
// whole form of the run's text. The rest gives way in this order, each only when the row
// cannot hold it with everything before it kept: the track narrows to its floor; the summary
// leaves the row for the progress column's tooltip; the indicator's text leaves it for the
// dot's tooltip; the run's text takes a shorter whole form (the whole text in the column's
// tooltip); last, the retry label takes its short form.
struct RowFit {
  bool summary_in_row = true;
  bool indicator_text_in_row = true;
  bool retry_whole = true;
};

// `retry_whole`: the whole retry label's button, 0 when there is none.
RowFit fit_row(const Bar& bar, float controls_left, const std::optional<Progress>& progress,
               const std::string& summary_text, float retry_whole) {
  if (!progress) return {};
  const auto room = [&](bool indicator_text, float retry) {
    return controls_left - kControlSpacing - bar.column_x(indicator_text) - (retry > 0 ? retry + kControlSpacing : 0);
  };
  const float whole = progress->least_room(true);
  const float least = progress->least_room(false);
  const float summary = kit::text_size(summary_text, kSummaryStyle).x + kControlSpacing;
  if (room(true, retry_whole) - summary >= whole) return {};
  if (room(true, retry_whole) >= whole) return {.summary_in_row = false};
  if (room(false, retry_whole) >= least) return {.summary_in_row = false, .indicator_text_in_row = false};
  return {.summary_in_row = false, .indicator_text_in_row = false, .retry_whole = false};
}

// Left of the controls: the summary where it fits, then the progress column in the room that is
// left, its track as wide as that room allows (120..420), with the longest form of its text that
// fits. What the row left out is the column's tooltip.
void progress_and_summary(Bar& bar, kit::RightToLeft& row, float controls_left, const std::optional<Progress>& progress,
                          const std::string& summary_text, bool summary_in_row) {
  if (!progress) {
    summary(row, summary_text);
    return;
  }
  float room = controls_left - kControlSpacing - bar.column_x();
  if (summary_in_row) {
    summary(row, summary_text);
    room -= kit::text_size(summary_text, kSummaryStyle).x + kControlSpacing;
  }
  const kit::TextStyle style = Bar::progress_style();
  std::string text;
  for (const std::string& candidate : progress->texts) {
    if (kit::text_size(candidate, style).x <= room) {
      text = candidate;
      break;
    }
  }
  if (text.empty()) text = kit::ellipsized(progress->texts.back(), style, room);
  const bool whole = text == progress->texts.front();
  std::string tooltip = whole && progress->more.empty() ? std::string() : progress->texts.front();
  if (!progress->more.empty()) tooltip += "\n" + progress->more;
  if (!summary_in_row) tooltip += (tooltip.empty() ? "" : "\n") + summary_text;
  bar.progress(progress->top, statusbar::progress_width(room), std::max(room, 0.0f), progress->done, progress->total,
               text, tooltip);
}

// The retry button of a bar: its whole label and the short one it takes last in a short row.
struct Retry {
  bool shown = false;
  std::string whole, short_form;
  const char* tooltip = nullptr;
};

// Left of the controls placed so far, fitted by one rule (fit_row): the retry button, the
// indicator's text, the progress column and the summary. True when the retry was clicked.
bool rest_of_row(Bar& bar, kit::RightToLeft& row, const std::optional<Progress>& progress,
                 const std::string& summary_text, const Retry& retry) {
  float controls_left = ImGui::GetItemRectMin().x;
  const RowFit fit = fit_row(bar, controls_left, progress, summary_text,
                             retry.shown ? widgets::button_size(retry.whole, kRetryStyle).x : 0);
  bool clicked = false;
  if (retry.shown) {
    const std::string& label = fit.retry_whole ? retry.whole : retry.short_form;
    row.place(widgets::button_size(label, kRetryStyle));
    clicked = widgets::button(label, kRetryStyle).clicked;
    if (retry.tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", retry.tooltip);
    controls_left = ImGui::GetItemRectMin().x;
  }
  bar.indicator(fit.indicator_text_in_row);
  progress_and_summary(bar, row, controls_left, progress, summary_text, fit.summary_in_row);
  return clicked;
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
  // A skipped recipient is done but neither sent nor failed.
  const DoneFigures figures{.delivered = app.progress_sent,
                            .failed = app.progress_failed,
                            .unconfirmed = app.progress_unconfirmed,
                            .not_reached = app.progress_not_reached,
                            .skipped = app.progress_skipped};
  const uint64_t done =
      messenger_done(figures.delivered, figures.failed + figures.skipped + figures.unconfirmed + figures.not_reached,
                     app.progress_current);
  const uint64_t total = app.progress_total;
  std::optional<Progress> progress;
  if (progress_visible(app.running, app.progress_total, app.progress_current)) {
    const float each = messenger_seconds_each(app.random_pause, app.config.pause_min, app.config.pause_max);
    if (app.running)
      progress = Progress{14, done, total, progress_texts(done, total, each), {}};
    else
      progress = Progress{14, done, total, messenger_done_texts(figures), skipped_line(figures.skipped)};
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
  const size_t retried = app.failed_phones.size(), not_reached = app.failed_phones_not_reached;
  const Retry retry{.shown = !app.running && !app.failed_phones.empty(),
                    .whole = messenger_retry_text(retried, not_reached),
                    .short_form = retry_short_text(retried, not_reached),
                    .tooltip = retry_tooltip(retried, not_reached)};
  if (rest_of_row(bar, row, progress, messenger_summary(app.phones.size(), app.message), retry)) app.retry_failed(ui);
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
    const statusbar::DoneFigures figures{.failed = app.email_progress_failed,
                                         .unconfirmed = app.email_progress_unconfirmed,
                                         .not_reached = app.email_progress_not_reached};
    progress = Progress{
        16,
        done,
        total,
        app.email_running ? statusbar::progress_texts(done, total, each) : statusbar::email_done_texts(done, figures),
        {}};
  }
  kit::RightToLeft row = bar.controls();
  cta_button(app, ui, row, statusbar::email_start_allowed(ready, app.emails.size(), app.email_subject, app.email_html));
  if (app.email_running) pause_button(row, app.email_pause_flag);
  if (!app.email_running) schedule_control(app, row);
  // Each failed address keeps its columns from the current list (retry_email_failed).
  const size_t retried = app.failed_emails.size(), not_reached = app.failed_emails_not_reached;
  const Retry retry{.shown = !app.email_running && !app.failed_emails.empty(),
                    .whole = statusbar::email_retry_text(retried, not_reached),
                    .short_form = statusbar::retry_short_text(retried, not_reached)};
  if (rest_of_row(bar, row, progress, statusbar::email_summary(app.emails.size()), retry)) app.retry_email_failed(ui);
}

}  // namespace email

namespace websites {

void avito_cta(app::OstrelApp& app, const app::UiContext& ui, kit::RightToLeft& row, bool start_allowed) {
  start_stop_button(row, app.running, app.stop_flag, "Старт рассылки", start_allowed,
                    [&] { app.request_start_avito(ui); });
}

void statusbar(app::OstrelApp& app, const app::UiContext& ui) {
  Bar bar("##websites_statusbar", statusbar::avito_indicator(app.running));
  bar.indicator(true);
  kit::RightToLeft row = bar.controls();
  avito_cta(app, ui, row, statusbar::avito_start_allowed(app.avito_url, app.avito_message));
  if (app.running) pause_button(row, app.pause_flag);
}

}  // namespace websites

}  // namespace ostrel::gui::ui
