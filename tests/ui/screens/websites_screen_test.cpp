// The websites section: the site and browser segments, the Avito form, the pause range written
// to config.toml on every change (read back), the ledger row against the real ledger file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ostrel_app.h"
#include "app_files/avito_ledger_reset.h"
#include "core/avito.h"
#include "core/config.h"
#include "core/file_io.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {
namespace {

using test::rgb_colour;

// Each test starts from a temporary folder and a config.toml written there. The app is created
// only after that file exists, so it starts from the written values, such as the 20-second "от"
// that the pause test asserts first.
class WebsitesScreen : public ::testing::Test {
 protected:
  void SetUp() override { start(test::quiet_config()); }

  // start can be called again inside a test to replace app_ with a fresh app built from a new
  // config. The clamping and ledger tests rely on this.
  void start(const core::AppConfig& config) {
    test::write_config(dir_.path(), config);
    app_ = fakes_.create();
  }

  // The whole window in the websites section.
  void show() {
    // The section is set before drawing so that the main window's frame draws the websites screen.
    app_->section = app::Section::Websites;
    ui_.frame(*app_, fakes_.ui);
    ui_.frames(1);
  }

  // Reads the settings back from disk rather than from app_->config, so each check proves what was
  // actually written. If loading fails, the test fails with the load error and gets a default
  // config.
  core::AppConfig stored() const {
    auto loaded = core::AppConfig::load_from_file(dir_.path() / "config.toml");
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().full());
    return loaded ? *loaded : core::AppConfig{};
  }

  // An unreadable file gives an empty string. Comparing these bytes before and after an action
  // proves that nothing was written.
  std::string config_bytes() const { return core::read_file_bytes(dir_.path() / "config.toml").value_or(""); }

  // Drags the item by dx points: press on it, move, release.
  void drag(std::string_view label, float dx) {
    const auto item = ui_.item(label);
    ASSERT_TRUE(item) << label;
    const ImVec2 at = item->centre();
    ui_.advance(1.0);  // no double click with the press before
    ui_.hover_at(at);
    // The press, the move and the release each get their own frame. The two final frames let the
    // released value be applied and saved before the test reads it.
    ui_.io().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    ui_.frames(1);
    ui_.hover_at(ImVec2(at.x + dx, at.y));
    ui_.frames(1);
    ui_.io().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    ui_.frames(2);
  }

  test::TempDir dir_;
  test::AppFakes fakes_{dir_.path()};
  std::unique_ptr<app::OstrelApp> app_;
  test::UiDriver ui_;
};

// Юла and Дром are drawn disabled in the checked colour. Clicking them leaves the platform on
// Avito.
TEST_F(WebsitesScreen, OnlyAvitoCanBePicked) {
  show();
  for (const char* site : {"Юла", "Дром"}) {
    const auto item = ui_.item(site);
    ASSERT_TRUE(item) << site;
    EXPECT_TRUE(item->disabled);
    ui_.click(site);
    EXPECT_EQ(app_->platform, app::Platform::Avito);
    const auto drawn = ui_.text(site);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->colour, rgb_colour(0xB4BCC9));
  }
  EXPECT_TRUE(ui_.text("Ссылка на категорию Авито"));
  ASSERT_TRUE(ui_.click("Firefox"));
  EXPECT_FALSE(app_->use_chrome);
  ASSERT_TRUE(ui_.click("Chrome"));
  EXPECT_TRUE(app_->use_chrome);
}

TEST_F(WebsitesScreen, PauseDragsWriteTheSettingsAtEveryChange) {
  show();
  ASSERT_EQ(app_->config.avito_pause_min, 20u);
  // Worked example: 40 points × 0.25 = 10, so the value moves from 20 to 30.
  drag("##avito_pause_min", 40);  // 0.25 per point
  EXPECT_EQ(app_->config.avito_pause_min, 30u);
  EXPECT_EQ(stored().avito_pause_min, 30u);

  // Worked example: -400 × 0.25 = -100 takes 30 toward -70, which is clamped to the lower bound 1.
  drag("##avito_pause_min", -400);
  EXPECT_EQ(app_->config.avito_pause_min, 1u);
  EXPECT_EQ(stored().avito_pause_min, 1u);

  // Worked example: 20000 × 0.25 = 5000 seconds goes past the upper bound and stops at 3600.
  drag("##avito_pause_max", 20000);
  EXPECT_EQ(app_->config.avito_pause_max, 3600u);
  EXPECT_EQ(stored().avito_pause_max, 3600u);
  EXPECT_TRUE(ui_.text("3600 c"));

  // "от" above "до" is accepted here.
  app_->config.avito_pause_max = 5;
  drag("##avito_pause_min", 40);
  EXPECT_EQ(stored().avito_pause_min, 11u);
  EXPECT_EQ(stored().avito_pause_max, 5u);
}

TEST_F(WebsitesScreen, StoredValuesOutOfRangeAreClampedBeforeDrawing) {
  struct Case {
    uint32_t min, max;
    uint32_t shown_min, shown_max;
    float drag_max;  // a drag of "до" that changes it
  };
  // Expected values per case: 0 and 99999 show as 1 and 3600, 4294967295 and 0 show as 3600 and 1,
  // and 3601 and 1 show as 3600 and 1. Each drag_max moves "до" away from the bound it sits on
  // (3600 down, 1 up), so the value really changes and a write happens.
  const Case cases[] = {{0, 99999, 1, 3600, -8}, {4294967295u, 0, 3600, 1, 8}, {3601, 1, 3600, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
    core::AppConfig config = test::quiet_config();
    config.avito_pause_min = c.min;
    config.avito_pause_max = c.max;
    start(config);
    // A limit of 0 with the limit switched on makes the limit field draw, and drawing clamps it to
    // 1 ("1 шт.").
    app_->avito_limit_enabled = true;
    app_->avito_limit = 0;
    // The bytes are taken after start and before the first frame, so the comparison covers only
    // the clamping done while drawing.
    const std::string before = config_bytes();
    show();
    EXPECT_EQ(app_->config.avito_pause_min, c.shown_min);
    EXPECT_EQ(app_->config.avito_pause_max, c.shown_max);
    EXPECT_EQ(app_->avito_limit, 1u);
    EXPECT_TRUE(ui_.text(std::to_string(c.shown_min) + " c"));
    EXPECT_TRUE(ui_.text("1 шт."));
    EXPECT_EQ(config_bytes(), before);  // drawing alone writes nothing

    // The next change writes values within the range.
    drag("##avito_pause_max", c.drag_max);
    const core::AppConfig now = stored();
    EXPECT_GE(now.avito_pause_min, 1u);
    EXPECT_LE(now.avito_pause_min, 3600u);
    EXPECT_GE(now.avito_pause_max, 1u);
    EXPECT_LE(now.avito_pause_max, 3600u);
  }
}

// The message limit and the repeat-skipping switch live only in the app state. config.toml must
// stay byte-for-byte the same throughout.
TEST_F(WebsitesScreen, LimitAndSkipSwitchAreNotSaved) {
  show();
  const std::string before = config_bytes();
  ASSERT_TRUE(ui_.click("Ограничение сообщений"));
  EXPECT_TRUE(app_->avito_limit_enabled);
  ASSERT_TRUE(ui_.has("##avito_limit"));
  drag("##avito_limit", 400000);
  EXPECT_EQ(app_->avito_limit, 100000u);
  // Typed values stay within the range too (a double click turns the value into a field).
  for (const auto& [typed, kept] : {std::pair{"0", 1u}, std::pair{"250000", 100000u}, std::pair{"75", 75u}}) {
    // The clock moves on a second so the double click is not joined to the click before it.
    ui_.advance(1.0);
    ASSERT_TRUE(ui_.double_click("##avito_limit"));
    // Ctrl+A selects the current text so the typed value replaces it instead of being appended.
    ui_.key(ImGuiKey_A, ImGuiMod_Ctrl);
    ui_.type(typed);
    ui_.press_enter();
    ui_.frames(1);
    EXPECT_EQ(app_->avito_limit, kept) << typed;
  }
  // The limit is set back to 100000, so the last check shows that hiding the field keeps the
  // value.
  app_->avito_limit = 100000;
  ASSERT_TRUE(ui_.click("Исключать повторы (кому уже писал)"));
  // One click turns repeat skipping off, so it starts switched on.
  EXPECT_FALSE(app_->avito_dedup);
  EXPECT_EQ(config_bytes(), before);

  // Off hides the values and keeps them.
  ASSERT_TRUE(ui_.click("Ограничение сообщений"));
  // Both switches are turned off, which removes both fields. Turning the pause back on shows the
  // unchanged "от" of 20 seconds.
  ASSERT_TRUE(ui_.click("Пауза между сообщениями"));
  EXPECT_FALSE(ui_.has("##avito_limit"));
  EXPECT_FALSE(ui_.has("##avito_pause_min"));
  ASSERT_TRUE(ui_.click("Пауза между сообщениями"));
  EXPECT_TRUE(ui_.text("20 c"));
  EXPECT_EQ(app_->avito_limit, 100000u);
}

// The ledger file is written before start, so the freshly created app counts the two entries.
// Clearing empties both the in-memory count and the file on disk.
TEST_F(WebsitesScreen, LedgerRowCountsAndClearsTheRealLedger) {
  core::ContactedLedger ledger{app_files::avito_ledger_path(dir_.path()), {}};
  ledger.insert_and_save("https://www.avito.ru/moskva/telefony/a_1");
  ledger.insert_and_save("https://www.avito.ru/moskva/telefony/b_2");
  start(test::quiet_config());
  show();
  EXPECT_TRUE(ui_.text("В журнале: 2 продавцов/объявлений"));
  ASSERT_TRUE(ui_.click("Очистить журнал"));
  EXPECT_EQ(app_->avito_contacted_count, 0u);
  EXPECT_TRUE(core::ContactedLedger::load(app_files::avito_ledger_path(dir_.path())).keys.empty());
  // The new count only appears in the next drawn frame.
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("В журнале: 0 продавцов/объявлений"));
  ASSERT_TRUE(ui_.click("Очистить журнал"));  // empty ledger: still fine
  EXPECT_EQ(app_->avito_contacted_count, 0u);
}

// "Привет 🎉" counts as 8 characters: 6 letters, a space and one emoji. The count is by character,
// not by its 17 UTF-8 bytes.
TEST_F(WebsitesScreen, FormFieldsAndTheBanner) {
  app_->last_error = "Укажите ссылку на категорию";
  show();
  const auto banner = ui_.text("Укажите ссылку на категорию");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->colour, rgb_colour(0xC4574E));
  ASSERT_TRUE(ui_.click("##avito_message"));
  ui_.type("Привет 🎉");
  EXPECT_EQ(app_->avito_message, "Привет 🎉");
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("8 симв."));
  ASSERT_TRUE(ui_.click("##avito_url"));
  ui_.type("https://www.avito.ru/x");
  EXPECT_EQ(app_->avito_url, "https://www.avito.ru/x");
  // The "×" button clears last_error. After one frame the banner is gone and the browser hint is
  // shown.
  ASSERT_TRUE(ui_.click("×##avito_error"));
  EXPECT_FALSE(app_->last_error);
  ui_.frames(1);
  EXPECT_FALSE(ui_.text("Укажите ссылку на категорию"));
  EXPECT_TRUE(ui_.text("При старте откроется браузер."));
}

}  // namespace
}  // namespace ostrel::gui::ui
