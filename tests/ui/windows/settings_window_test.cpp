// The settings window and page headless: every control edits the settings in memory,
// "Сохранить" writes config.toml (read back by the project's reader and by tomllib),
// "Закрыть" keeps the edits in memory only, and campaigns go through the file dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ostrel_app.h"
#include "core/config.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/files/toml_readback.h"
#include "support/ui/windows_ui.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {
namespace {

namespace fs = std::filesystem;

// Every control is changed, then Save: the loader and tomllib must both read back exactly the
// edited values.
TEST(SettingsWindow, EveryControlReachesConfigTomlOnSave) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const core::AppConfig before = app.config;
  app.show_settings = true;
  // Three frames before the first input so the window and its widgets exist.
  ui.frames(3);

  // Broadcast tab.
  ui.type_number("##pause_min", 7);
  ui.type_number("##pause_max", 30);
  // This click leaves random_pause false, as checked below.
  ui.click("Пауза между сообщениями");
  ui.type_number("##batch_size", 40);
  ui.type_number("##batch_pause_secs", 600);
  ui.type_number("##daily_limit", 250);
  // Turns on window_enabled, which the hour fields belong to.
  ui.click("Окно времени суток");
  ui.type_number("##window_from", 8);
  ui.type_number("##window_to", 20);
  // reveal scrolls the window until the item is visible, so the click lands on it.
  ui.reveal("advanced_win", "Только проверка номера (без отправки)");
  // check_only is an app member, not part of the config, so it must stay out of the file.
  ui.click("Только проверка номера (без отправки)");
  // Connection tab.
  ui.click("Подключение");
  ui.type_text("##webdriver_url", "http://127.0.0.1:4444");
  ui.click("Авто-запуск драйвера (localhost)");
  ui.click("Постоянный профиль браузера");
  ui.reveal("advanced_win", "##proxy_enabled");
  ui.click("##proxy_enabled");
  ui.type_text("##proxy", "10.0.0.1:3128");
  // General tab.
  ui.click("Общие");
  ui.click("Уведомлять по завершении");
  ui.click("Проверять обновления");
  ui.click("Обновлять селекторы с сайта");

  EXPECT_TRUE(app.check_only);
  EXPECT_FALSE(app.random_pause);
  EXPECT_TRUE(app.proxy_enabled);
  EXPECT_EQ(app.proxy, "10.0.0.1:3128");

  // Save writes the file and closes the window; any error would be held in last_error.
  ui.click_in("advanced_win", "Сохранить");
  EXPECT_FALSE(app.show_settings);
  ASSERT_FALSE(app.last_error) << *app.last_error;

  auto loaded = core::AppConfig::load_from_file(app.config_path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  // The loaded file must equal the config held in memory after all the edits.
  core::AppConfig expected = app.config;
  EXPECT_EQ(*loaded, expected);
  const core::AppConfig& c = *loaded;
  EXPECT_EQ(c.pause_min, 7u);
  EXPECT_EQ(c.pause_max, 30u);
  EXPECT_EQ(c.batch_size, 40u);
  EXPECT_EQ(c.batch_pause_secs, 600u);
  EXPECT_EQ(c.daily_limit, 250u);
  EXPECT_TRUE(c.window_enabled);
  EXPECT_EQ(c.window_from, 8u);
  EXPECT_EQ(c.window_to, 20u);
  EXPECT_EQ(c.webdriver_url, "http://127.0.0.1:4444");
  // The switches are compared with their values before the edits, so the test holds whatever the
  // defaults are.
  EXPECT_EQ(c.auto_manage_webdriver, !before.auto_manage_webdriver);
  EXPECT_EQ(c.persistent_browser_profile, !before.persistent_browser_profile);
  EXPECT_EQ(c.notify_on_finish, !before.notify_on_finish);
  EXPECT_EQ(c.check_updates, !before.check_updates);
  EXPECT_EQ(c.update_selectors, !before.update_selectors);

  // tomllib reads the same file independently of the project's reader.
  const auto theirs = test::read_with_tomllib(app.config_path);
  EXPECT_EQ(theirs["pause_min"], 7);
  EXPECT_EQ(theirs["pause_max"], 30);
  EXPECT_EQ(theirs["batch_size"], 40);
  EXPECT_EQ(theirs["batch_pause_secs"], 600);
  EXPECT_EQ(theirs["daily_limit"], 250);
  EXPECT_EQ(theirs["window_enabled"], true);
  EXPECT_EQ(theirs["window_from"], 8);
  EXPECT_EQ(theirs["window_to"], 20);
  EXPECT_EQ(theirs["webdriver_url"], "http://127.0.0.1:4444");
  EXPECT_EQ(theirs["auto_manage_webdriver"], c.auto_manage_webdriver);
  EXPECT_EQ(theirs["persistent_browser_profile"], c.persistent_browser_profile);
  EXPECT_EQ(theirs["notify_on_finish"], c.notify_on_finish);
  EXPECT_EQ(theirs["check_updates"], c.check_updates);
  EXPECT_EQ(theirs["update_selectors"], c.update_selectors);
  // The run switches stay out of the file.
  EXPECT_FALSE(theirs.contains("proxy"));
  EXPECT_FALSE(theirs.contains("check_only"));
}

TEST(SettingsWindow, CloseKeepsTheEditsInMemoryOnly) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const std::string before = test::read_all(app.config_path);
  app.show_settings = true;
  // Setting the tab directly opens the window on the Connection page.
  app.settings_tab = app::SettingsTab::Connection;
  ui.frames(3);
  ui.type_text("##webdriver_url", "http://localhost:9999");
  ui.click_in("advanced_win", "Закрыть");
  EXPECT_FALSE(app.show_settings);
  EXPECT_EQ(app.config.webdriver_url, "http://localhost:9999");
  // The edit stays in memory while the file keeps its earlier bytes.
  EXPECT_EQ(test::read_all(app.config_path), before);
}

TEST(SettingsWindow, RowsFollowTheirSwitches) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // batch_size 0 disables the batch pause row; pause_min 0 lies below its range.
  app.config.batch_size = 0;
  app.config.pause_min = 0;  // as written by hand
  app.show_settings = true;
  ui.frames(3);
  EXPECT_TRUE(ui.item_disabled("##batch_pause_secs"));
  // Drawing the window clamps pause_min to its lowest allowed value, 1.
  EXPECT_EQ(app.config.pause_min, 1u) << "brought into its range once drawn";
  // A batch size of 1 enables the batch pause row on the next frame.
  ui.type_number("##batch_size", 1);
  ui.frames(1);
  EXPECT_FALSE(ui.item_disabled("##batch_pause_secs"));

  // Turning the pause switch off disables the min field but keeps its value.
  ui.click("Пауза между сообщениями");
  ui.frames(1);
  EXPECT_TRUE(ui.item_disabled("##pause_min"));
  EXPECT_EQ(app.config.pause_min, 1u);

  // With the field disabled, typing into it leaves app.proxy as set here.
  app.proxy = "10.0.0.1:3128";
  ui.click("Подключение");
  ui.frames(1);
  EXPECT_TRUE(ui.item_disabled("##proxy"));
  ui.type_text("##proxy", "other:1");
  EXPECT_EQ(app.proxy, "10.0.0.1:3128");
}

TEST(SettingsWindow, TheExclusionsFileComesFromTheOpenDialog) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.settings_tab = app::SettingsTab::Connection;
  app.show_settings = true;
  ui.frames(3);
  // The choose button exists only after the exclusions switch is on.
  EXPECT_FALSE(ui.item_exists("Выбрать…"));
  ui.reveal("advanced_win", "Исключить номера из файла");
  ui.click("Исключить номера из файла");
  ui.reveal("advanced_win", "Выбрать…");
  const fs::path exclusions = app.data_dir / test::utf8_path("исключения.txt");
  // Queued answer that the fake open dialog returns on its next call.
  ui.fakes().dialogs->answers.push_back({exclusions});
  ui.click("Выбрать…");
  EXPECT_EQ(app.exclusions_path, core::path_to_utf8(exclusions));
  ASSERT_EQ(ui.fakes().dialogs->calls.size(), 1u);
  EXPECT_EQ(ui.fakes().dialogs->calls[0].filters[0].name, "Текст");
  // A sheet saved as CSV is a text the reader takes too.
  EXPECT_EQ(ui.fakes().dialogs->calls[0].filters[0].extensions, (std::vector<std::string>{"txt", "csv"}));
  ui.frames(1);
  // The chosen file's name is drawn in the window.
  EXPECT_TRUE(ui.text_drawn("исключения.txt"));
  // Cancelled: the file stays.
  ui.click("Выбрать…");
  EXPECT_EQ(app.exclusions_path, core::path_to_utf8(exclusions));
}

TEST(SettingsWindow, CampaignSavedAndLoadedThroughTheDialogs) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const fs::path file = app.data_dir / test::utf8_path("кампания.json");
  app.set_phones({"79001234567", "79007654321"});
  app.message = "Здравствуйте!";
  app.messenger = app::Messenger::Telegram;
  app.settings_tab = app::SettingsTab::General;
  app.show_settings = true;
  ui.frames(3);

  ui.fakes().dialogs->answers.push_back({file});
  // Saving a campaign asks the save dialog with a suggested name and one filter for .json files.
  ui.click("Сохранить…");
  EXPECT_FALSE(app.show_settings) << "a campaign saved from the window closes it";
  ASSERT_EQ(ui.fakes().dialogs->calls.size(), 1u);
  EXPECT_EQ(ui.fakes().dialogs->calls[0].suggested_name, "кампания.json");
  ASSERT_EQ(ui.fakes().dialogs->calls[0].filters.size(), 1u);
  EXPECT_EQ(ui.fakes().dialogs->calls[0].filters[0].name, "Velisto");
  EXPECT_EQ(ui.fakes().dialogs->calls[0].filters[0].extensions, std::vector<std::string>{"json"});
  ASSERT_TRUE(fs::exists(file));

  // Phones, message and messenger are cleared so the load must restore all three.
  app.clear_phones();
  app.message.clear();
  app.messenger = app::Messenger::WhatsApp;
  app.show_settings = true;
  ui.frames(2);
  ui.fakes().dialogs->answers.push_back({file});
  ui.click("Загрузить…");
  EXPECT_FALSE(app.show_settings);
  EXPECT_EQ(app.phones, (std::vector<std::string>{"79001234567", "79007654321"}));
  EXPECT_EQ(app.message, "Здравствуйте!");
  EXPECT_EQ(app.messenger, app::Messenger::Telegram);

  // A cancelled dialog changes nothing and leaves the window open.
  app.show_settings = true;
  ui.frames(2);
  // No answer queued: the load is cancelled and the window stays open.
  ui.click("Загрузить…");
  EXPECT_TRUE(app.show_settings);
}

TEST(SettingsWindow, SavesThatCannotBeWrittenBecomeTheLastError) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // A regular file where the folder should be: no write can succeed, also as root.
  const fs::path blocker = app.data_dir / "blocker";
  test::write_file(blocker, "x");
  app.settings_tab = app::SettingsTab::General;
  app.show_settings = true;
  ui.frames(3);
  // The campaign path lies under the plain file, so the save fails and sets last_error.
  ui.fakes().dialogs->answers.push_back({blocker / test::utf8_path("кампания.json")});
  ui.click("Сохранить…");
  ASSERT_TRUE(app.last_error);
  EXPECT_FALSE(app.show_settings);

  // Cleared so the next check sees only the error from the settings save.
  app.last_error.reset();
  app.config_path = blocker / "config.toml";
  app.show_settings = true;
  ui.frames(2);
  ui.click_in("advanced_win", "Сохранить");
  ASSERT_TRUE(app.last_error);
  EXPECT_TRUE(app.last_error->starts_with("config.toml: ")) << *app.last_error;
  EXPECT_FALSE(app.show_settings) << "the window closes even when the save failed";
}

TEST(SettingsPage, SharesTheTabAndStaysOpenAfterALoad) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  const fs::path file = app.data_dir / test::utf8_path("кампания.json");
  app.set_phones({"79001234567"});
  // Saved directly through the app, not through a dialog, then cleared so the page's load must
  // restore it.
  app.save_campaign(file);
  app.clear_phones();
  // settings_page is drawn as a page instead of the window; both read and write app.settings_tab.
  ui.set_page([](app::OstrelApp& a) { settings_page(a); });
  ui.frames(3);
  ui.click("Общие");
  EXPECT_EQ(app.settings_tab, app::SettingsTab::General);
  ui.fakes().dialogs->answers.push_back({file});
  ui.click("Загрузить…");
  EXPECT_EQ(app.phones, std::vector<std::string>{"79001234567"});
  ui.frames(1);
  // Unlike the window, the page stays after a load.
  EXPECT_TRUE(ui.item_exists("Сохранить настройки")) << "the page stays";

  // The window opens on the tab the page chose.
  app.show_settings = true;
  ui.frames(2);
  // The window opens on the tab chosen on the page.
  EXPECT_TRUE(ui.item_checked_in("advanced_win", "Общие"));
  ui.click("Сохранить настройки");
  // Saving from the page with the usual config path sets no error.
  EXPECT_FALSE(app.last_error);
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
