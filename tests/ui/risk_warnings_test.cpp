// The two risk warnings headless: opened by the run requests, confirming starts the run on
// the fake engines (a ticked box saves the setting first, and the next request starts at
// once), the cross and "Отмена" start and save nothing, and what the warnings draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/config.h"
#include "support/temp_dir.h"
#include "support/toml_readback.h"
#include "support/window_texts.h"
#include "support/windows_ui.h"
#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::windows {
namespace {

using Texts = std::vector<std::string_view>;

// The tick box label, shared by both warnings.
constexpr const char* kBox = "Больше не показывать";

// Describes one warning so each test can loop over both. Member pointers let the same code read
// that warning's own open flag, tick-box flag and config field.
struct WarningCase {
  const char* what;
  const char* window;
  const char* key;  // the setting in config.toml
  bool OstrelApp::*flag;
  bool OstrelApp::*dont_show;
  bool core::AppConfig::*dismissed;
  const char* confirm;
  // Fills in the input so that the request needs the warning: the messenger case gives two phones,
  // because one recipient starts without a warning (see OneRecipientStartsTheBroadcastAtOnce).
  void (*ready)(OstrelApp&);
  void (OstrelApp::*request)(const UiContext&);
  // Counts the runs the fake engines were handed for this warning's kind.
  size_t (*runs)(const test::FakeEngines&);  // the runs the engines were handed
};

const WarningCase kWarnings[] = {
    {"messenger", "ban_warn", "ban_warning_dismissed", &OstrelApp::show_ban_warning, &OstrelApp::ban_warning_dont_show,
     &core::AppConfig::ban_warning_dismissed, "Я ознакомился и готов нести ответственность",
     [](OstrelApp& app) {
       app.set_phones({"79001234567", "79007654321"});
       app.message = "Здравствуйте!";
     },
     &OstrelApp::request_start_broadcast, [](const test::FakeEngines& e) { return e.broadcasts.size(); }},
    {"Avito", "avito_warn", "avito_warning_dismissed", &OstrelApp::show_avito_warning,
     &OstrelApp::avito_warning_dont_show, &core::AppConfig::avito_warning_dismissed, "Понимаю, продолжить",
     [](OstrelApp& app) {
       app.avito_url = "https://www.avito.ru/moskva/telefony";
       app.avito_message = "Здравствуйте! Ещё продаёте?";
     },
     &OstrelApp::request_start_avito, [](const test::FakeEngines& e) { return e.avito_runs.size(); }},
};

// One driver at a time: each case draws its own.
struct WarningUi {
  OstrelApp& app() { return ui.app(); }
  // Prepares the input, makes the run request, then draws two frames so the warning window is
  // drawn when the caller checks it.
  void request(const WarningCase& c) {
    c.ready(app());
    (app().*c.request)(ui.fakes().ui);
    ui.frames(2);
  }
  size_t runs(const WarningCase& c) { return c.runs(*ui.fakes().engines); }
  // The recorded worker runs, then its final message is taken in.
  void finish_run() {
    // The queued job runs on the fake thread pool. Frames are then drawn until the app takes in
    // the final message and clears running. A failed ASSERT here returns only from this helper.
    ui.fakes().threads->run();
    ASSERT_TRUE(ui.frames_until([&] { return !app().running; }));
  }

  test::WindowsUi ui;
};

TEST(RiskWarnings, ConfirmingStartsTheRunAndLeavesTheSettingsFileAlone) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w;
    auto& ui = w.ui;
    OstrelApp& app = w.app();
    // The settings file is read whole before the request. Later reads compare it byte for byte.
    const std::string before = test::read_all(app.config_path);
    w.request(c);
    ASSERT_TRUE(app.*c.flag);
    ASSERT_TRUE(ui.window_drawn(c.window));
    EXPECT_FALSE(app.running);
    // The warning holds the run back, so no job may be queued before confirming.
    EXPECT_TRUE(ui.fakes().threads->jobs.empty());

    ui.click_in(c.window, c.confirm);
    EXPECT_FALSE(app.*c.flag);
    EXPECT_TRUE(app.running);
    EXPECT_EQ(ui.fakes().threads->jobs.size(), 1u);
    EXPECT_FALSE(app.config.*c.dismissed);
    // With the box left unticked, confirming writes nothing to the settings file.
    EXPECT_EQ(test::read_all(app.config_path), before);
    w.finish_run();
    // The engines see the run only after the worker job has run.
    EXPECT_EQ(w.runs(c), 1u);
    ui.frames(1);
    // One frame after confirming, the warning is no longer drawn.
    EXPECT_FALSE(ui.window_drawn(c.window));
  }
}

TEST(RiskWarnings, ATickedBoxIsSavedBeforeTheRunAndTheNextRequestStartsAtOnce) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w;
    auto& ui = w.ui;
    OstrelApp& app = w.app();
    w.request(c);
    ASSERT_TRUE(app.*c.flag);
    ui.click_in(c.window, kBox);
    EXPECT_TRUE(app.*c.dont_show);
    // The drawn box agrees with the app flag.
    EXPECT_TRUE(ui.item_checked_in(c.window, kBox));
    ui.click_in(c.window, c.confirm);

    // Saved while the run has not reached the engines yet.
    EXPECT_TRUE(app.running);
    // The job is queued but not yet run: zero engine runs shows the setting was saved before the
    // run reached the engines.
    EXPECT_EQ(w.runs(c), 0u);
    EXPECT_TRUE(app.config.*c.dismissed);
    ASSERT_FALSE(app.last_error) << *app.last_error;
    // The file is checked twice, by an independent TOML reader and by reloading through AppConfig.
    EXPECT_EQ(test::read_with_tomllib(app.config_path)[c.key], true);
    auto reloaded = core::AppConfig::load_from_file(app.config_path);
    ASSERT_TRUE(reloaded.ok());
    EXPECT_TRUE((*reloaded).*c.dismissed);
    w.finish_run();
    EXPECT_EQ(w.runs(c), 1u);

    // Once dismissed, a new request skips the warning and starts running at once.
    w.request(c);
    EXPECT_FALSE(app.*c.flag) << "no warning once dismissed";
    EXPECT_FALSE(ui.window_drawn(c.window));
    EXPECT_TRUE(app.running);
    w.finish_run();
    EXPECT_EQ(w.runs(c), 2u);
  }
}

TEST(RiskWarnings, TheCrossAndCancelStartNothingAndSaveNothing) {
  struct Close {
    const WarningCase& warning;
    const char* control;
    bool box_kept;  // the box shows its last state when the warning opens again
  };
  // The messenger warning's cross clears its box; the Avito warning's box keeps its last state
  // after either control.
  const Close closes[] = {
      {kWarnings[0], "×", false},
      {kWarnings[1], "×", true},
      {kWarnings[1], "Отмена", true},
  };
  for (const Close& close : closes) {
    const WarningCase& c = close.warning;
    SCOPED_TRACE(std::string(c.what) + " / " + close.control);
    // A fresh UI per case, so no state carries over between closes.
    test::WindowsUi fresh;
    const std::string before = test::read_all(fresh.app().config_path);
    c.ready(fresh.app());
    (fresh.app().*c.request)(fresh.fakes().ui);
    fresh.frames(2);
    // The box is ticked first, so any save caused by closing would show up.
    fresh.click_in(c.window, kBox);
    ASSERT_TRUE(fresh.app().*c.dont_show);
    fresh.click_in(c.window, close.control);
    EXPECT_FALSE(fresh.app().*c.flag);
    EXPECT_FALSE(fresh.app().running);
    EXPECT_TRUE(fresh.fakes().threads->jobs.empty());
    EXPECT_FALSE(fresh.app().config.*c.dismissed);
    EXPECT_EQ(test::read_all(fresh.app().config_path), before);
    fresh.frames(1);
    EXPECT_FALSE(fresh.window_drawn(c.window));

    (fresh.app().*c.request)(fresh.fakes().ui);
    fresh.frames(2);
    ASSERT_TRUE(fresh.window_drawn(c.window)) << "shown again";
    // Reopening the warning shows whether the tick survived the close.
    EXPECT_EQ(fresh.item_checked_in(c.window, kBox), close.box_kept);
  }
}

TEST(RiskWarnings, ARunThatBeganWhileTheWarningStoodOpenCannotBeJoinedByASecond) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w;
    auto& ui = w.ui;
    OstrelApp& app = w.app();
    const std::string before = test::read_all(app.config_path);
    w.request(c);
    ASSERT_TRUE(app.*c.flag);
    ui.click_in(c.window, kBox);

    // A delayed broadcast fires meanwhile.
    app.set_phones({"79001234567"});
    app.message = "Здравствуйте!";
    // A scheduled start of now makes tick fire the delayed broadcast while the warning is still
    // open.
    app.scheduled_start = app.now();
    app.tick(ui.fakes().ui);
    ASSERT_TRUE(app.running);
    ASSERT_EQ(ui.fakes().threads->jobs.size(), 1u);
    ui.frames(1);
    // With another run going, the warning's confirm button is disabled.
    EXPECT_TRUE(ui.item_disabled(c.confirm));
    // Clicking the disabled button queues nothing and does not save the ticked box.
    ui.click_in(c.window, c.confirm);
    EXPECT_TRUE(app.*c.flag) << "the warning stays";
    EXPECT_EQ(ui.fakes().threads->jobs.size(), 1u) << "no second run";
    EXPECT_FALSE(app.config.*c.dismissed);
    EXPECT_EQ(test::read_all(app.config_path), before);

    // Once that run has ended the warning starts its own.
    w.finish_run();
    ui.frames(1);
    // After the delayed run ends, confirm is enabled again.
    EXPECT_FALSE(ui.item_disabled(c.confirm));
    ui.click_in(c.window, c.confirm);
    EXPECT_FALSE(app.*c.flag);
    EXPECT_TRUE(app.running);
    // This confirm also saves the box ticked earlier.
    EXPECT_TRUE(app.config.*c.dismissed);
  }
}

TEST(RiskWarnings, ASettingThatCannotBeSavedStaysInTheLastErrorWhileTheRunStarts) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w;
    auto& ui = w.ui;
    OstrelApp& app = w.app();
    // The settings file's folder is a plain file.
    test::write_file(app.data_dir / "blocker", "");
    app.config_path = app.data_dir / "blocker" / "config.toml";
    w.request(c);
    ui.click_in(c.window, kBox);
    ui.click_in(c.window, c.confirm);
    EXPECT_TRUE(app.running);
    ASSERT_TRUE(app.last_error);
    // The failure is reported with the settings file name as a prefix, yet the run still starts.
    EXPECT_TRUE(app.last_error->starts_with("config.toml: ")) << *app.last_error;
    w.finish_run();
    EXPECT_EQ(w.runs(c), 1u);
  }
}

TEST(RiskWarnings, OneRecipientStartsTheBroadcastAtOnce) {
  WarningUi w;
  auto& ui = w.ui;
  OstrelApp& app = w.app();
  app.set_phones({"79001234567"});
  app.message = "Здравствуйте!";
  // A single recipient needs no warning, so one frame is enough to see the run begin.
  app.request_start_broadcast(ui.fakes().ui);
  ui.frames(1);
  EXPECT_FALSE(app.show_ban_warning);
  EXPECT_FALSE(ui.window_drawn("ban_warn"));
  EXPECT_TRUE(app.running);
  w.finish_run();
  EXPECT_EQ(ui.fakes().engines->broadcasts.size(), 1u);
}

TEST(RiskWarnings, TheRecommendationsLinkOpensThePageAndTheWarningStays) {
  WarningUi w;
  auto& ui = w.ui;
  OstrelApp& app = w.app();
  w.request(kWarnings[0]);
  ui.click_in("ban_warn", "Рекомендации по рассылке в мессенджеры");
  ASSERT_FALSE(ui.fakes().shell->opened.empty());
  // The link goes to the configured server plus "/recommendations". Opening it neither closes the
  // warning nor starts a run.
  EXPECT_EQ(ui.fakes().shell->opened.back(), app.config.server_url + "/recommendations");
  EXPECT_TRUE(app.show_ban_warning);
  EXPECT_FALSE(app.running);
}

// The drawn warnings: texts in order, the red panel around the warning text, the icon.
TEST(RiskWarnings, TheWarningsDrawTheirTextsPanelAndIcon) {
  const struct {
    const WarningCase& warning;
    const char* title;
    const char* panel_text;
    Texts body;
    Texts buttons;
  } cases[] = {
      {kWarnings[0],
       "Внимание: рассылка на ваш риск",
       "Мы не несём ответственности, если ваш аккаунт или номер заблокируют. Вся ответственность за рассылку — на вас.",
       {"Аккаунт может быть заблокирован по многим причинам: большой объём сообщений, одинаковый текст, жалобы "
        "получателей, новый или непрогретый номер, отправка незнакомым людям и другое.",
        "Чтобы снизить риск, ознакомьтесь с рекомендациями: кому, как и когда рассылать безопасно.",
        "Рекомендации по рассылке в мессенджеры"},
       {kBox, "Я ознакомился и готов нести ответственность"}},
      {kWarnings[1],
       "Рассылка в Авито — на ваш риск",
       "Авито запрещает автоматические рассылки. Аккаунт могут ограничить или заблокировать. Мы не несём "
       "ответственности за последствия.",
       {"Чтобы снизить риск: используйте паузы, небольшие объёмы и живой, разный текст (спинтакс). Пишите только по "
        "релевантным объявлениям."},
       {kBox, "Отмена", "Понимаю, продолжить"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    test::WindowsUi fresh;
    // The flag is set directly, without a request, to draw the warning on its own.
    fresh.app().*c.warning.flag = true;
    fresh.frames(2);
    const char* window = c.warning.window;
    // The expected order: title, panel text, body paragraphs, then the buttons.
    Texts expected{c.title, c.panel_text};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
    const auto found = test::expect_texts_in_order(fresh.driver(), window, expected);
    ASSERT_EQ(found.size(), expected.size());
    // The title is dark, the panel text is the error colour in the strong 13-point face, and the
    // first body paragraph is strong text.
    EXPECT_EQ(found[0].lines[0].colour, palette::kDark);
    EXPECT_EQ(found[1].lines[0].colour, palette::kError);
    EXPECT_EQ(found[1].lines[0].font, font(FontFace::Strong, 13));
    EXPECT_EQ(found[2].lines[0].colour, palette::kStrongText);
    EXPECT_EQ(fresh.text_colour(kBox), palette::kBody);

    // The panel's pale red fill, 412 wide (its opaque part inside the soft edge), holds the
    // warning text.
    const auto panels = test::rects_in(fresh.driver(), window, palette::kErrorBackground);
    // Exactly one pale red rectangle is drawn: the panel.
    ASSERT_EQ(panels.size(), 1u);
    const ImRect panel(panels[0].min, panels[0].max);
    EXPECT_NEAR(panel.GetWidth(), 411, 1);
    // Every panel line starts inside the panel, and the first body paragraph starts outside it.
    for (const test::DrawnText& line : found[1].lines) EXPECT_TRUE(panel.Contains(line.min));
    EXPECT_FALSE(panel.Contains(found[2].lines[0].min));

    // The red triangle, 27 × 25.2 points (its opaque part a little less), before the title and
    // with its white "!".
    std::vector<test::DrawnRect> triangles;
    // Filled error-coloured shapes lying wholly left of the title are taken as the icon.
    for (const test::DrawnRect& r : test::rects_in(fresh.driver(), window, palette::kError))
      if (r.filled && r.max.x <= found[0].lines[0].min.x) triangles.push_back(r);
    ASSERT_FALSE(triangles.empty());
    EXPECT_NEAR(triangles[0].max.x - triangles[0].min.x, 26, 1.5);
    EXPECT_NEAR(triangles[0].max.y - triangles[0].min.y, 24.2, 1.5);
    const auto texts = test::texts_in(fresh.driver(), window);
    // The "!" must be drawn in the card colour and fall horizontally inside the triangle.
    const auto mark = std::find_if(texts.begin(), texts.end(), [](const test::DrawnText& t) { return t.text == "!"; });
    ASSERT_NE(mark, texts.end());
    EXPECT_EQ(mark->colour, palette::kCard);
    EXPECT_GT(mark->min.x, triangles[0].min.x);
    EXPECT_LT(mark->max.x, triangles[0].max.x);
  }
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
