// The settings window and the settings page: the same three tabs on the settings in memory.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "os/file_dialogs.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

constexpr kit::TextStyle kRowLabel{12.5f, palette::kStrongText};
constexpr kit::TextStyle kUnit{11.5f, palette::kCaptions};
constexpr kit::TextStyle kNote{10.5f, palette::kCaptions};
// Indent for rows that depend on the checkbox or value above them.
constexpr float kIndent = 24;

void tab_divider() { divider(14, 6, 10); }

// The tab segment on settings_tab, shared by the page and the window.
void tab_segment(app::OstrelApp& app) {
  // All three tabs are always enabled.
  static constexpr std::array<widgets::SegmentItem, 3> kTabs{
      {{"Рассылка", true}, {"Подключение", true}, {"Общие", true}}};
  // The picked index is cast straight to SettingsTab and back, so the item order must match
  // SettingsTab's values.
  if (const auto picked = widgets::segment(kTabs, static_cast<size_t>(app.settings_tab)))
    app.settings_tab = static_cast<app::SettingsTab>(*picked);
}

void selected_tab(app::OstrelApp& app, bool& general_done) {
  // Any value other than Broadcast and Connection shows the general tab.
  switch (app.settings_tab) {
    case app::SettingsTab::Broadcast:
      settings_tab_broadcast(app);
      break;
    case app::SettingsTab::Connection:
      settings_tab_connection(app);
      break;
    default:
      settings_tab_general(app, general_done);
      break;
  }
}

const std::vector<os::FileFilter>& campaign_filters() {
  // Built once and handed by reference to every dialog call; one filter, for .json files.
  static const std::vector<os::FileFilter> filters{{"Velisto", {"json"}}};
  return filters;
}

}  // namespace

void settings_tab_broadcast(app::OstrelApp& app) {
  core::AppConfig& c = app.config;
  section("ПАУЗЫ И ТЕМП");
  // The pause switch lives on app, not in config, while its bounds are config values.
  check_box("Пауза между сообщениями", app.random_pause, kRowLabel);
  ImGui::BeginDisabled(!app.random_pause);
  ImGui::Indent(kIndent);
  // Both bounds range 1 to 3600 seconds; the row is greyed out while the pause is off.
  drag_pair_row({"от", kUnit}, {"##pause_min", c.pause_min, 1, 3600}, {"до", kUnit},
                {"##pause_max", c.pause_max, 1, 3600}, {"сек", kUnit});
  ImGui::Unindent(kIndent);
  ImGui::EndDisabled();

  widgets::gap(8);
  // Zero turns the long pause off, which greys out its length below.
  drag_row({"Большая пауза каждые", kRowLabel}, {"##batch_size", c.batch_size, 0, 100000}, {"сообщ.", kUnit});
  ImGui::BeginDisabled(c.batch_size == 0);
  ImGui::Indent(kIndent);
  drag_row({"на", kUnit}, {"##batch_pause_secs", c.batch_pause_secs, 1, 100000}, {"сек  ·  0 = выключено", kNote});
  ImGui::Unindent(kIndent);
  ImGui::EndDisabled();

  tab_divider();
  section("ОГРАНИЧЕНИЯ");
  drag_row({"Дневной лимит", kRowLabel}, {"##daily_limit", c.daily_limit, 0, 100000}, {"0 = без лимита", kNote});
  widgets::gap(6);
  check_box("Окно времени суток", c.window_enabled, kRowLabel);
  ImGui::BeginDisabled(!c.window_enabled);
  ImGui::Indent(kIndent);
  // Hours 0 to 23 for both ends of the window.
  drag_pair_row({"с", kUnit}, {"##window_from", c.window_from, 0, 23}, {"до", kUnit},
                {"##window_to", c.window_to, 0, 23}, {"ч", kUnit});
  ImGui::Unindent(kIndent);
  ImGui::EndDisabled();

  tab_divider();
  section("РЕЖИМ");
  // check_only is app state too, not config.
  check_box("Только проверка номера (без отправки)", app.check_only, kRowLabel);
}

void settings_tab_connection(app::OstrelApp& app) {
  core::AppConfig& c = app.config;
  section("WEBDRIVER");
  // -FLT_MIN stretches the field to the right edge.
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##webdriver_url", "http://localhost:9515", &c.webdriver_url);
  kit::label("Chrome → 9515 · Firefox → 4444", kNote);
  widgets::gap(8);
  ImGui::Checkbox("Авто-запуск драйвера (localhost)", &c.auto_manage_webdriver);
  ImGui::Checkbox("Постоянный профиль браузера", &c.persistent_browser_profile);

  tab_divider();
  section("ПРОКСИ");
  // The checkbox has a hidden label; the proxy field beside it is greyed out while it is off.
  ImGui::Checkbox("##proxy_enabled", &app.proxy_enabled);
  ImGui::SameLine();
  ImGui::BeginDisabled(!app.proxy_enabled);
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##proxy", "host:port", &app.proxy);
  ImGui::EndDisabled();

  tab_divider();
  section("ИСКЛЮЧЕНИЯ");
  ImGui::Checkbox("Исключить номера из файла", &app.exclusions_enabled);
  // The file picker and the path appear only while exclusions are on.
  if (app.exclusions_enabled) {
    widgets::gap(4);
    if (widgets::secondary_button("Выбрать…##exclusions")) {
      // A cancelled dialog returns nothing and leaves the stored path unchanged.
      if (const auto chosen = app.services().dialogs->open_file({{"Текст", {"txt", "csv"}}}))
        app.exclusions_path = core::path_to_utf8(*chosen);
    }
    ImGui::SameLine();
    // Lowers the label by half the difference between the button height and an 11-size text line,
    // centring it beside the button.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kButtonHeight - kit::text_size("A", {11, 0}).y) / 2);
    // Only the last component of the chosen path is shown.
    kit::label(widgets::short_path_label(app.exclusions_path), {11, palette::kCaptions});
  }
}

void settings_tab_general(app::OstrelApp& app, bool& done) {
  core::AppConfig& c = app.config;
  section("ПРИЛОЖЕНИЕ");
  ImGui::Checkbox("Уведомлять по завершении", &c.notify_on_finish);
  ImGui::Checkbox("Проверять обновления", &c.check_updates);
  ImGui::Checkbox("Обновлять селекторы с сайта", &c.update_selectors);

  tab_divider();
  section("КАМПАНИЯ");
  kit::wrapped_label("Сохраните номера, сообщение и настройки в файл, чтобы вернуться к ним позже.",
                     {11, palette::kCaptions});
  widgets::gap(8);
  if (widgets::secondary_button("Сохранить…##campaign")) {
    // done is set only after a file was chosen and the campaign saved; the window passes its close
    // flag as done.
    if (const auto chosen = app.services().dialogs->save_file("кампания.json", campaign_filters())) {
      app.save_campaign(*chosen);
      done = true;
    }
  }
  ImGui::SameLine();
  if (widgets::secondary_button("Загрузить…##campaign")) {
    if (const auto chosen = app.services().dialogs->open_file(campaign_filters())) {
      app.load_campaign(*chosen);
      done = true;
    }
  }
}

void settings_page(app::OstrelApp& app, float bottom_margin) {
  tab_segment(app);
  widgets::gap(14);
  // Down to `bottom_margin` above the window's bottom; it scrolls only what does not fit.
  ImGui::BeginChild("settings_page_scroll", ImVec2(0, bottom_margin > 0 ? -bottom_margin : 0.0f));
  // The content is at most 560 px wide and grows in height with its tab.
  const float width = std::min(ImGui::GetContentRegionAvail().x, 560.0f);
  ImGui::BeginChild("settings_page_content", ImVec2(width, 0), ImGuiChildFlags_AutoResizeY);
  bool done = false;  // nothing on the page follows a campaign save or load
  selected_tab(app, done);
  widgets::gap(16);
  // Edits go straight into app.config and the app fields; this button is what writes them with
  // save_config.
  if (widgets::accent_button("Сохранить настройки")) app.save_config();
  ImGui::EndChild();
  ImGui::EndChild();
}

void save_close_footer(app::OstrelApp& app, bool& close_requested) {
  const ImVec2 row = ImGui::GetCursorPos();
  // A right-to-left row with the style's horizontal spacing between its buttons.
  kit::RightToLeft right(ImGui::GetStyle().ItemSpacing.x, kButtonHeight);
  right.place(widgets::button_size("Сохранить", widgets::preset(widgets::Preset::Accent)));
  // Save writes the config, then closes.
  if (widgets::accent_button("Сохранить")) {
    app.save_config();
    close_requested = true;
  }
  // Close leaves the edits in memory without writing them.
  closing_button(right, "Закрыть", widgets::Preset::Secondary, close_requested);
  end_row(row, kButtonHeight);
}

void settings_window(app::OstrelApp& app, bool& close_requested) {
  title_row("Настройки", close_requested);
  widgets::gap(14);
  tab_segment(app);
  widgets::gap(14);
  // The tabs scroll inside a fixed 360-pixel area.
  ImGui::BeginChild("settings_scroll", ImVec2(0, 360));
  // A campaign saved or loaded from the window closes it.
  selected_tab(app, close_requested);
  ImGui::EndChild();
  tab_divider();
  save_close_footer(app, close_requested);
}

}  // namespace ostrel::gui::ui::windows
