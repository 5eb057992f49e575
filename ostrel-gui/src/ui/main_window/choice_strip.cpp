/*
 * Draws the messengers section's choice strip: a white card in a top panel holding the messenger
 * and browser segmented controls, each optionally captioned, and a settings button on a pill at
 * the right edge. The left-to-right row is laid out from the card's start cursor. The cursor is
 * then reset to that same start, so a right-to-left layout can place the pill independently of the
 * row. Clicks write straight back into the app's messenger, use_chrome and show_settings state,
 * and the next frame draws the new selection.
 */
#include <array>

#include <imgui_internal.h>
#include <optional>

#include "app/ostrel_app.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/main_window/main_window.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::settings {
namespace {

// Segment order differs from the value order (WhatsApp, Telegram, Max).
constexpr std::array kSegmentMessengers = {app::Messenger::WhatsApp, app::Messenger::Max, app::Messenger::Telegram};

// Finds the segment index of a messenger by linear search. A messenger missing from the table
// gives the table's size (3), which is past every segment index.
size_t segment_of(app::Messenger messenger) {
  for (size_t i = 0; i < kSegmentMessengers.size(); ++i)
    if (kSegmentMessengers[i] == messenger) return i;
  // Returning the size rather than a valid index means an unknown messenger selects none of the
  // three segments.
  return kSegmentMessengers.size();
}

constexpr float kSpacing = 10, kGap = 12;
constexpr ImVec2 kSettingsPill(110, 32);
const kit::TextStyle kCaption{.size = 12, .colour = palette::kCaptions};

// Reserves the caption's measured width in the row before drawing it, so the next place() starts
// after the caption.
void caption(panels::LeftToRight& row, std::string_view text) {
  row.place(kit::text_size(text, kCaption));
  kit::label(text, kCaption);
}

}  // namespace

void show(app::OstrelApp& app) {
  panels::begin_top("##choice_strip", 66, palette::kPage, {12, 20, 10, 2});
  const kit::FrameSize size = panels::fill_region();
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  panels::LeftToRight row(kSpacing, size.height);
  const std::array<widgets::SegmentItem, 3> messengers = {{{"WhatsApp"}, {"Max"}, {"Telegram"}}};
  const std::array<widgets::SegmentItem, 2> browsers = {{{"Chrome"}, {"Firefox"}}};
  // In a narrow window the captions give way (the segments name themselves), so that nothing
  // runs under the settings button.
  const float segments_w =
      kit::segment_size(messengers).x + kSpacing + kGap + kit::segment_size(browsers).x + kSpacing + kSettingsPill.x;
  const float captions_w =
      kit::text_size("Мессенджер", kCaption).x + kit::text_size("Браузер", kCaption).x + 2 * kSpacing;
  // Both captions appear or neither does. For example, segments needing 500 and captions 150 in a
  // card 600 wide give 650 > 600, so both captions are dropped.
  const bool captions = segments_w + captions_w <= card.content_width();
  if (captions) caption(row, "Мессенджер");
  row.place(kit::segment_size(messengers));
  // The ID scope keeps the widget ids of the messenger control apart from those of the browser
  // control.
  ImGui::PushID("messenger");
  // The clicked segment index is translated back through kSegmentMessengers. Clicking index 1
  // ("Max") sets Messenger::Max, even though Max is not second in value order.
  if (const auto clicked = widgets::segment(messengers, segment_of(app.messenger)))
    app.messenger = kSegmentMessengers[*clicked];
  ImGui::PopID();
  row.skip(kGap);
  if (captions) caption(row, "Браузер");
  row.place(kit::segment_size(browsers));
  ImGui::PushID("browser");
  // Index 0 is Chrome and 1 is Firefox; a click sets use_chrome to whether index 0 was hit.
  if (const auto clicked = widgets::segment(browsers, app.use_chrome ? 0 : 1)) app.use_chrome = *clicked == 0;
  ImGui::PopID();

  // The settings button on its pill.
  ImGui::SetCursorScreenPos(start);
  // The right-to-left layout starts again from the card's start, so the pill lands at the card's
  // right edge whatever the left row took.
  kit::RightToLeft right(kSpacing, size.height);
  right.place(kSettingsPill);
  // The pill frame is opened inside the card and is ended before card.end(), so the inner frame
  // closes first.
  kit::Frame pill({palette::kControlPill, 0, 0, 9, {3, 3, 3, 3}});
  widgets::ButtonStyle style{.text_size = 12.5f,
                             .text = palette::kDark,
                             .fill = palette::kCard,
                             .rounding = 7,
                             .exact_size = ImVec2(104, 26),
                             .pointing_hand = true};
  const widgets::Picture gear{"bytes://../../assets/emoji/2699.png", ImVec2(15, 15), U'\u2699'};
  // The dialog is opened through open_dialog with the show_settings flag rather than by setting
  // the flag directly.
  if (widgets::button("Настройки", style, &gear)) windows::open_dialog(app, app.show_settings);
  pill.end();
  card.end();
  panels::end();
}

}  // namespace ostrel::gui::ui::settings
