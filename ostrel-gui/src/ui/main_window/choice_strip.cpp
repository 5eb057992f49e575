#include <array>
#include <optional>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/main_window/main_window.h"

namespace ostrel::gui::ui::settings {
namespace {

// Segment order differs from the value order (WhatsApp, Telegram, Max).
constexpr std::array kSegmentMessengers = {Messenger::WhatsApp, Messenger::Max, Messenger::Telegram};

size_t segment_of(Messenger messenger) {
  for (size_t i = 0; i < kSegmentMessengers.size(); ++i)
    if (kSegmentMessengers[i] == messenger) return i;
  return kSegmentMessengers.size();
}

// The segmented control's size: each item its text and 28, 26 high, in a 3-point margin.
ImVec2 segment_size(std::span<const widgets::SegmentItem> items) {
  float width = 6;
  for (const auto& item : items) width += kit::text_size(item.text, {.size = 12.5f}).x + 28;
  return ImVec2(width, 32);
}

void caption(panels::LeftToRight& row, std::string_view text) {
  const kit::TextStyle style{.size = 12, .colour = palette::kCaptions};
  row.place(kit::text_size(text, style));
  kit::label(text, style);
}

}  // namespace

void show(OstrelApp& app) {
  panels::begin_top("##choice_strip", 66, palette::kPage, {12, 20, 10, 2});
  const kit::FrameSize size = panels::fill_region();
  kit::Frame card({palette::kCard, 1, palette::kCardBorder, 14, {20, 20, 0, 0}}, size);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  panels::LeftToRight row(10, size.height);
  caption(row, "Мессенджер");
  const std::array<widgets::SegmentItem, 3> messengers = {{{"WhatsApp"}, {"Max"}, {"Telegram"}}};
  row.place(segment_size(messengers));
  ImGui::PushID("messenger");
  if (const auto clicked = widgets::segment(messengers, segment_of(app.messenger)))
    app.messenger = kSegmentMessengers[*clicked];
  ImGui::PopID();
  row.skip(12);
  caption(row, "Браузер");
  const std::array<widgets::SegmentItem, 2> browsers = {{{"Chrome"}, {"Firefox"}}};
  row.place(segment_size(browsers));
  ImGui::PushID("browser");
  if (const auto clicked = widgets::segment(browsers, app.use_chrome ? 0 : 1)) app.use_chrome = *clicked == 0;
  ImGui::PopID();

  // The settings button on its pill.
  ImGui::SetCursorScreenPos(start);
  kit::RightToLeft right(10, size.height);
  right.place(ImVec2(110, 32));
  kit::Frame pill({palette::kControlPill, 0, 0, 9, {3, 3, 3, 3}});
  widgets::ButtonStyle style{.text_size = 12.5f, .text = palette::kDark, .fill = palette::kCard, .rounding = 7,
                             .exact_size = ImVec2(104, 26), .pointing_hand = true};
  const widgets::Picture gear{"bytes://../../assets/emoji/2699.png", ImVec2(15, 15), U'\u2699'};
  if (widgets::button("Настройки", style, &gear)) app.show_settings = true;
  pill.end();
  card.end();
  panels::end();
}

}  // namespace ostrel::gui::ui::settings
