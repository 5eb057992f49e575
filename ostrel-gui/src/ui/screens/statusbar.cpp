#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

  // The indicator's text in the row, or only in the dot's tooltip. `left_out`: what else the
  // row left out and the tooltip tells (a bar without a progress column has no other).
  void indicator(bool text_in_row, std::string_view left_out = {}) {
    text_in_row_ = text_in_row;
    float hover_right = dot_.x + 8;
    if (text_in_row) {
      left_->place(text_size_);
      kit::label(indicator_.text, kIndicatorStyle);
      hover_right = text_right_;
    }
    if (reason_.empty() && left_out.empty() && text_in_row) return;
    if (!ImGui::IsWindowHovered() ||
        !ImGui::IsMouseHoveringRect(ImVec2(dot_.x, start_.y), ImVec2(hover_right, start_.y + height_)))
      return;
    // The reason whole, wrapped: a driver's failure can be long.
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32);
    if (!text_in_row) ImGui::TextUnformatted(indicator_.text.data(), indicator_.text.data() + indicator_.text.size());
    if (!reason_.empty()) ImGui::TextUnformatted(reason_.data(), reason_.data() + reason_.size());
    if (!left_out.empty()) ImGui::TextUnformatted(left_out.data(), left_out.data() + left_out.size());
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
    ImGui::Dummy(ImVec2(std::max(width, 1.0f), 6 + 4 + kit::text_size(text, style).y));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (width > 0) {
      painter->AddRectFilled(at, ImVec2(at.x + width, at.y + 6), palette::kBorder, 999);
      const float fraction = statusbar::progress_fraction(done, total);
      if (fraction > 0) painter->AddRectFilled(at, ImVec2(at.x + width * fraction, at.y + 6), palette::kAccent, 999);
    }
    const float right = at.x + std::max({width, text_room, 0.0f});
    ImGui::PushClipRect(ImVec2(at.x, at.y), ImVec2(right, start_.y + height_), true);
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 10));
    kit::label(text, style);
    ImGui::PopClipRect();
    const ImVec2 column_max(std::min(right, at.x + std::max(width, kit::text_size(text, style).x)), start_.y + height_);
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

struct Progress {
  float top = 0;
  uint64_t done = 0, total = 0;
  std::vector<std::string> texts;  // the whole text first, then shorter ones, each with every figure
  std::string more;                // what the tooltip adds to the whole text, if anything
  std::vector<std::string> fewer;  // last resort: with the last figures left out whole
};

// The retry button of a bar: its whole label and the short one it takes in a short row.
struct Retry {
  bool shown = false;
  std::string whole, short_form;
  const char* tooltip = nullptr;
};

// What a row shows left of the controls that always stay (the start/stop button, pause, the
// delayed-start control) and the indicator's dot.
struct RowParts {
  std::optional<Progress> progress;
  std::string summary;
  Retry retry;
  // The indicator's text says why the start button is disabled: it never leaves the row.
  bool indicator_needed = false;
};

// How the row is fitted, one rule at every width: the first of these that holds the progress
// column (its track at its floor of 120 or wider, with one of its texts that keep every
// figure) wins, with the longest such text that fits; without a column, the first that leaves
// room between the indicator and the controls:
//   the whole retry label, the summary and the indicator's text;
//   the retry's short label;
//   the summary left out (to the column's tooltip, or the indicator's without a column), the
//   retry whole again, then short;
//   the indicator's text left out too (to the dot's tooltip), unless it is needed.
// The run's texts come whole first, then in fewer words, then with signs; each left-out word is
// in the column's tooltip. Past all of these the last figures leave the text whole, and past
// that the track narrows below its floor and the shortest text is cut before a figure.
struct RowFit {
  bool retry_whole = true;
  bool summary_in_row = true;
  bool indicator_text_in_row = true;
  std::string text;  // the column's text
  float room = 0;    // the column's room
};

RowFit fit_row(const Bar& bar, float controls_left, const RowParts& parts) {
  const kit::TextStyle style = Bar::progress_style();
  const auto button = [&](const std::string& label) {
    return parts.retry.shown ? widgets::button_size(label, kRetryStyle).x + kControlSpacing : 0.0f;
  };
  const float summary = kit::text_size(parts.summary, kSummaryStyle).x + kControlSpacing;
  const auto keeping = [](bool retry_whole, bool summary_in_row, bool indicator_text_in_row) {
    RowFit fit;
    fit.retry_whole = retry_whole;
    fit.summary_in_row = summary_in_row;
    fit.indicator_text_in_row = indicator_text_in_row;
    return fit;
  };
  std::vector<RowFit> tries = {keeping(true, true, true), keeping(false, true, true), keeping(true, false, true),
                               keeping(false, false, true)};
  if (!parts.indicator_needed) {
    tries.push_back(keeping(true, false, false));
    tries.push_back(keeping(false, false, false));
  }
  for (RowFit& fit : tries)
    fit.room = controls_left - kControlSpacing - bar.column_x(fit.indicator_text_in_row) -
               button(fit.retry_whole ? parts.retry.whole : parts.retry.short_form) -
               (fit.summary_in_row ? summary : 0.0f);
  const auto first_fitting = [&](const std::vector<std::string>& texts, RowFit& fit) {
    if (fit.room < statusbar::kProgressMinWidth) return false;
    for (const std::string& text : texts) {
      if (kit::text_size(text, style).x > fit.room) continue;
      fit.text = text;
      return true;
    }
    return false;
  };
  for (RowFit& fit : tries) {
    if (!parts.progress) {
      if (fit.room >= 0) return fit;
    } else if (first_fitting(parts.progress->texts, fit)) {
      return fit;
    }
  }
  RowFit last = tries.back();
  if (!parts.progress || parts.progress->texts.empty()) return last;
  if (first_fitting(parts.progress->fewer, last)) return last;
  // The track below its floor: the longest text that fits whole, else the shortest cut before a
  // figure.
  for (const auto* texts : {&parts.progress->texts, &parts.progress->fewer})
    for (const std::string& text : *texts)
      if (kit::text_size(text, style).x <= last.room) {
        last.text = text;
        return last;
      }
  std::string stem = parts.progress->fewer.empty() ? parts.progress->texts.back() : parts.progress->fewer.back();
  if (stem.ends_with(statusbar::kShortenedMark)) stem.resize(stem.size() - statusbar::kShortenedMark.size());
  constexpr std::string_view kEllipsis = "…";
  for (const std::string_view mark : {statusbar::kShortenedMark, kEllipsis})
    if (kit::text_size(stem + std::string(mark), style).x <= last.room) {
      last.text = stem + std::string(mark);
      return last;
    }
  // Ends with "…" (the stem and its mark did not fit).
  const std::string cut = kit::ellipsized(stem, style, std::max(last.room - kit::text_size(kEllipsis, style).x, 0.0f));
  last.text = cut;
  return last;
}

void summary(kit::RightToLeft& row, const std::string& text) {
  row.place(kit::text_size(text, kSummaryStyle));
  kit::label(text, kSummaryStyle);
}

// Left of the controls placed so far, fitted by one rule (fit_row): the retry button, the
// summary, the indicator's text and the progress column, its track as wide as its room allows
// (120..420). What the row left out is the column's tooltip (the indicator's without a column).
// True when the retry was clicked.
bool rest_of_row(Bar& bar, kit::RightToLeft& row, const RowParts& parts) {
  const RowFit fit = fit_row(bar, ImGui::GetItemRectMin().x, parts);
  bool clicked = false;
  if (parts.retry.shown) {
    const std::string& label = fit.retry_whole ? parts.retry.whole : parts.retry.short_form;
    row.place(widgets::button_size(label, kRetryStyle));
    clicked = widgets::button(label, kRetryStyle).clicked;
    if (parts.retry.tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", parts.retry.tooltip);
  }
  if (fit.summary_in_row) summary(row, parts.summary);
  if (!parts.progress) {
    bar.indicator(fit.indicator_text_in_row, fit.summary_in_row ? std::string_view() : parts.summary);
    return clicked;
  }
  bar.indicator(fit.indicator_text_in_row);
  const Progress& progress = *parts.progress;
  const bool whole = !progress.texts.empty() && fit.text == progress.texts.front();
  std::string tooltip = whole && progress.more.empty() ? std::string() : progress.texts.front();
  if (!progress.more.empty()) tooltip += "\n" + progress.more;
  if (!fit.summary_in_row) tooltip += (tooltip.empty() ? "" : "\n") + parts.summary;
  const float width =
      fit.room >= statusbar::kProgressMinWidth ? statusbar::progress_width(fit.room) : std::max(fit.room, 0.0f);
  bar.progress(progress.top, width, std::max(fit.room, 0.0f), progress.done, progress.total, fit.text, tooltip);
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
  const uint64_t done = messenger_done(figures, app.progress_current, app.running);
  const uint64_t total = app.progress_total;
  std::optional<Progress> progress;
  if (progress_visible(app.running, app.progress_total, app.progress_current)) {
    const float each = messenger_seconds_each(app.random_pause, app.config.pause_min, app.config.pause_max);
    if (app.running)
      progress = Progress{14, done, total, progress_texts(done, total, each), {}, {}};
    else
      progress = Progress{14,
                          done,
                          total,
                          messenger_done_texts(figures),
                          skipped_line(figures.skipped),
                          messenger_fewer_figures(figures)};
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
  const RowParts parts{.progress = std::move(progress),
                       .summary = messenger_summary(app.phones.size(), app.message),
                       .retry = {.shown = !app.running && !app.failed_phones.empty(),
                                 .whole = messenger_retry_text(retried, not_reached),
                                 .short_form = retry_short_text(retried, not_reached),
                                 .tooltip = retry_tooltip(retried, not_reached)}};
  if (rest_of_row(bar, row, parts)) app.retry_failed(ui);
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
    if (app.email_running)
      progress = Progress{16, done, total, statusbar::progress_texts(done, total, each), {}, {}};
    else
      progress =
          Progress{16,
                   done,
                   total,
                   statusbar::email_done_texts(done, figures),
                   statusbar::email_skipped_line(statusbar::email_skipped(done, total, app.email_progress_not_reached)),
                   statusbar::email_fewer_figures(done, figures)};
  }
  kit::RightToLeft row = bar.controls();
  cta_button(app, ui, row, statusbar::email_start_allowed(ready, app.emails.size(), app.email_subject, app.email_html));
  if (app.email_running) pause_button(row, app.email_pause_flag);
  if (!app.email_running) schedule_control(app, row);
  // Each failed address keeps its columns from the current list (retry_email_failed).
  const size_t retried = app.failed_emails.size(), not_reached = app.failed_emails_not_reached;
  const RowParts parts{.progress = std::move(progress),
                       .summary = statusbar::email_summary(app.emails.size()),
                       .retry = {.shown = !app.email_running && !app.failed_emails.empty(),
                                 .whole = statusbar::email_retry_text(retried, not_reached),
                                 .short_form = statusbar::retry_short_text(retried, not_reached),
                                 .tooltip = statusbar::email_retry_tooltip(retried, not_reached)},
                       // An account not set up is why "Отправить" is disabled.
                       .indicator_needed = !ready && !app.email_running};
  if (rest_of_row(bar, row, parts)) app.retry_email_failed(ui);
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
