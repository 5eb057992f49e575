#include <array>
#include <optional>
#include <utility>

#include "app/ostrel_app.h"
#include "ui/assets/images.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/main_window/kit_stand_ins.h"
#include "ui/main_window/main_window.h"

namespace ostrel::gui::ui::settings {
namespace {

// Segment order differs from the value order (WhatsApp, Telegram, Max).
constexpr std::array kSegmentMessengers = {Messenger::WhatsApp, Messenger::Max, Messenger::Telegram};

std::optional<size_t> segment_of(Messenger messenger) {
  for (size_t i = 0; i < kSegmentMessengers.size(); ++i)
    if (kSegmentMessengers[i] == messenger) return i;
  return std::nullopt;
}

void caption(panels::Row& row, std::string_view text) {
  row.left(panels::text_size(text, FontFace::Proportional, 12));
  panels::text(text, FontFace::Proportional, 12, palette::kCaptions);
}

// The white "Настройки" button with the gear, on its pill.
bool settings_button() {
  const ImVec2 min = ImGui::GetCursorScreenPos() + ImVec2(3, 3);
  const ImVec2 max = min + ImVec2(104, 26);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(min - ImVec2(3, 3), max + ImVec2(3, 3), palette::kControlPill, 9);
  ImGui::SetCursorScreenPos(min);
  const bool clicked = ImGui::InvisibleButton("Настройки", ImVec2(104, 26));
  const bool hovered = ImGui::IsItemHovered();
  painter->AddRectFilled(min, max, hovered ? palette::hex(0xF7F9FC) : palette::kCard, 7);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImFont* f = font(FontFace::Proportional, 12.5f);
  const float text_width = f ? f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, "Настройки").x : 0;
  const float content = 15 + 6 + text_width;
  const float x = min.x + (104 - content) * 0.5f;
  const float mid = (min.y + max.y) * 0.5f;
  if (const auto gear = image("bytes://../../assets/emoji/2699.png"))
    painter->AddImage(gear->id, ImVec2(x, mid - 7.5f), ImVec2(x + 15, mid + 7.5f));
  if (f) painter->AddText(f, f->FontSize, ImVec2(x + 21, IM_ROUND(mid - f->FontSize * 0.5f)), palette::kDark, "Настройки");
  return clicked;
}

}  // namespace

void show(OstrelApp& app) {
  panels::begin_top("##choice_strip", 66, palette::kPage, {12, 20, 10, 2});
  panels::begin_card("##choice_strip_card", ImVec2(0, 0),
                     {.fill = palette::kCard, .border = palette::kCardBorder, .border_width = 1, .radius = 14,
                      .padding = ImVec2(20, 0)});
  panels::Row row(0, 10);
  caption(row, "Мессенджер");
  const std::array<std::pair<std::string_view, bool>, 3> messengers = {{{"WhatsApp", true}, {"Max", true}, {"Telegram", true}}};
  row.left(stand_in::segment_size(messengers));
  if (const auto clicked = stand_in::segment("messenger", messengers, segment_of(app.messenger)))
    app.messenger = kSegmentMessengers[*clicked];
  row.skip_left(12);
  caption(row, "Браузер");
  const std::array<std::pair<std::string_view, bool>, 2> browsers = {{{"Chrome", true}, {"Firefox", true}}};
  row.left(stand_in::segment_size(browsers));
  if (const auto clicked = stand_in::segment("browser", browsers, app.use_chrome ? 0 : 1)) app.use_chrome = *clicked == 0;
  row.right(ImVec2(110, 32));
  if (settings_button()) app.show_settings = true;
  panels::end_card();
  panels::end();
}

}  // namespace ostrel::gui::ui::settings
