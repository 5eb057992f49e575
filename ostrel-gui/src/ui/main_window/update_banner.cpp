#include <fmt/format.h>

#include "app/ostrel_app.h"
#include "os/shell.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/styled_button.h"
#include "ui/main_window/main_window.h"
#include "ui/rules/web_link.h"

namespace ostrel::gui::ui {

void show_update_banner(OstrelApp& app) {
  if (!app.update_available || app.update_banner_dismissed) return;
  const std::string version = app.update_available->version;
  const std::string link = app.update_available->url;

  panels::begin_top_fitted("##update_banner", palette::kCard, {26, 26, 4, 0});
  panels::begin_card("##update_banner_card", ImVec2(0, 0),
                     {.fill = palette::kSelected, .radius = 12, .padding = ImVec2(16, 10)}, true);
  const ButtonLooks later{.text_size = 12, .text = palette::kCaptions, .fill = 0};
  const ButtonLooks download{.text_size = 12.5f, .text = palette::kCard, .fill = palette::kAccent, .radius = 9};
  const ImVec2 later_size = styled_button_size("Позже", later);
  const ImVec2 download_size = styled_button_size("Скачать", download);
  const std::string text = fmt::format("Доступна новая версия {}", version);
  const ImVec2 text_size = panels::text_size(text, FontFace::Proportional, 13);
  panels::Row row(std::max({later_size.y, download_size.y, text_size.y}), ImGui::GetStyle().ItemSpacing.x);
  row.left(text_size);
  panels::text(text, FontFace::Proportional, 13, palette::kDark);
  row.right(later_size);
  if (styled_button("Позже", later)) app.update_banner_dismissed = true;
  row.right(download_size);
  // The link goes to the system's default handler: only web addresses are handed on.
  if (styled_button("Скачать", download) && is_web_link(link)) (void)app.services().shell->open(link);
  panels::end_card();
  panels::end();
}

}  // namespace ostrel::gui::ui
