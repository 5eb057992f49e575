/*
 * Draws an update banner while app.update_available is set and the banner has not been dismissed.
 * It shows the version text on the left, with Позже and Скачать laid out right to left on the same
 * line. All three sizes are measured first, so the row is as tall as the tallest. Позже sets
 * update_banner_dismissed, which hides the banner from the next frame on. Скачать passes the
 * update link to the shell.
 */
#include <fmt/format.h>

#include <imgui_internal.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "os/shell.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/main_window/main_window.h"
#include "ui/rules/web_link.h"

namespace ostrel::gui::ui {

void show_update_banner(app::OstrelApp& app) {
  if (!app.update_available || app.update_banner_dismissed) return;
  // Version and link are copied into local strings before any drawing.
  const std::string version = app.update_available->version;
  const std::string link = app.update_available->url;

  panels::begin_top_fitted("##update_banner", palette::kCard, {26, 26, 4, 0});
  kit::Frame card({palette::kSelected, 0, 0, 12, {16, 16, 10, 10}}, {.width = kit::kFullWidth});
  const widgets::ButtonStyle later{.text_size = 12, .text = palette::kCaptions, .pointing_hand = true};
  const widgets::ButtonStyle download{
      .text_size = 12.5f, .text = palette::kCard, .fill = palette::kAccent, .rounding = 9, .pointing_hand = true};
  const ImVec2 later_size = widgets::button_size("Позже", later);
  const ImVec2 download_size = widgets::button_size("Скачать", download);
  const std::string text = fmt::format("Доступна новая версия {}", version);
  const kit::TextStyle text_style{.size = 13, .colour = palette::kDark};
  const ImVec2 text_size = kit::text_size(text, text_style);
  // The row height is the largest of the three. For example, buttons 28 and 30 high with text 17
  // high give 30.
  const float height = std::max({later_size.y, download_size.y, text_size.y});
  const ImVec2 start = ImGui::GetCursorScreenPos();
  panels::LeftToRight left(0, height);
  left.place(text_size);
  kit::label(text, text_style);
  ImGui::SetCursorScreenPos(start);
  kit::RightToLeft right(ImGui::GetStyle().ItemSpacing.x, height);
  right.place(later_size);
  // Dismissal lasts only as long as the flag stays set in the app.
  if (widgets::button("Позже", later)) app.update_banner_dismissed = true;
  right.place(download_size);
  // The link goes to the system's default handler: only web addresses are handed on.
  if (widgets::button("Скачать", download) && is_web_link(link)) (void)app.services().shell->open(link);
  // Resetting to the start and adding a Dummy of one row height makes the card's content advance
  // by that single row.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(0, height));
  card.end();
  panels::end();
}

}  // namespace ostrel::gui::ui
