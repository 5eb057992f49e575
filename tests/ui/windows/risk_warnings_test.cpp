// The two risk warnings headless: opened by the run requests, confirming starts the run on
// the fake engines (a ticked box saves the setting first, and the next request starts at
// once), the cross and "Отмена" start and save nothing, and what the warnings draw.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/config.h"
#include "support/files/temp_dir.h"
#include "support/files/toml_readback.h"
#include "support/ui/window_texts.h"
#include "support/ui/windows_ui.h"
#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::windows {
namespace {

using Texts = std::vector<std::string_view>;

// Label of the "don't show again" box in both warnings; clicking it sets the case's dont_show
// member, and the tests find the box by this label inside whichever window is open.
constexpr const char* kBox = "Больше не показывать";
// Drawn beside a disabled confirm button while another run is going; the concurrency test expects
// it then, and expects it gone once that run has ended.
constexpr const char* kRunInProgressNote = "Идёт рассылка: подтвердить можно, когда она закончится.";

// One row per warning, so each test body runs unchanged for both: member pointers pick the app's
// open flag, its box state and the config setting, read as `app.*c.flag` and
// `app.config.*c.dismissed`.
struct WarningCase {
  const char* what;
  const char* window;
  const char* key;  // the setting in config.toml
  // True while the warning stands open; the request sets it, and confirm, the cross or "Отмена"
  // clear it.
  bool app::OstrelApp::*flag;
  // The box's state in memory; it reaches the config setting only through confirm, never through a
  // close.
  bool app::OstrelApp::*dont_show;
  // The saved setting stored under `key`; once true, the next request starts the run without
  // opening the warning.
  bool core::AppConfig::*dismissed;
  const char* confirm;
  // Fills in the inputs the request needs; WarningUi::request calls it before every request, the
  // repeated ones too.
  void (*ready)(app::OstrelApp&);
  void (app::OstrelApp::*request)(const app::UiContext&);
  // Counts grow only when the recorded worker job has been run, so tests call finish_run before
  // reading them.
  size_t (*runs)(const test::FakeEngines&);  // the runs the engines were handed
  // Starts a run of another list while the warning stands open.
  void (*meanwhile)(app::OstrelApp&, const app::UiContext&);
};

// Messenger first, Avito second: other tests pick rows as kWarnings[0] and kWarnings[1], so the
// order matters.
const WarningCase kWarnings[] = {
    {"messenger", "ban_warn", "ban_warning_dismissed", &app::OstrelApp::show_ban_warning,
     &app::OstrelApp::ban_warning_dont_show, &core::AppConfig::ban_warning_dismissed,
     "Я ознакомился и готов нести ответственность",
     [](app::OstrelApp& app) {
       // Two phones, since OneRecipientStartsTheBroadcastAtOnce shows that a single recipient
       // starts without the warning.
       app.set_phones({"79001234567", "79007654321"});
       app.message = "Здравствуйте!";
     },
     &app::OstrelApp::request_start_broadcast, [](const test::FakeEngines& e) { return e.broadcasts.size(); },
     // An Avito run (a delayed broadcast of this list would take the warning's place).
     [](app::OstrelApp& app, const app::UiContext& ui) {
       // start_avito is called directly, not the request, so this run begins without passing
       // through any warning.
       app.avito_url = "https://www.avito.ru/moskva/telefony";
       app.avito_message = "Здравствуйте! Ещё продаёте?";
       app.start_avito(ui);
     }},
    {"Avito", "avito_warn", "avito_warning_dismissed", &app::OstrelApp::show_avito_warning,
     &app::OstrelApp::avito_warning_dont_show, &core::AppConfig::avito_warning_dismissed, "Понимаю, продолжить",
     [](app::OstrelApp& app) {
       app.avito_url = "https://www.avito.ru/moskva/telefony";
       app.avito_message = "Здравствуйте! Ещё продаёте?";
     },
     &app::OstrelApp::request_start_avito, [](const test::FakeEngines& e) { return e.avito_runs.size(); },
     // A delayed broadcast fires.
     [](app::OstrelApp& app, const app::UiContext& ui) {
       app.set_phones({"79001234567"});
       app.message = "Здравствуйте!";
       // A start time of now lets the following tick fire the delayed broadcast at once.
       app.scheduled_start = app.now();
       app.tick(ui);
     }},
};

// A fresh state (one driver at a time) with the case's warning opened by its run request;
// `before` runs first.
struct WarningUi {
  // `before` runs ahead of the first request so a test can change paths first; the constructor
  // then checks that the request opened the warning.
  explicit WarningUi(const WarningCase& c, const std::function<void(app::OstrelApp&)>& before = {}) : c(c) {
    if (before) before(app);
    request();
    EXPECT_TRUE(app.*c.flag);
  }
  // Refills the inputs and repeats the request, then draws two frames so the window exists before
  // any click.
  void request() {
    c.ready(app);
    (app.*c.request)(ui.fakes().ui);
    ui.frames(2);
  }
  // Zero until finish_run has executed the queued job.
  size_t runs() { return c.runs(*ui.fakes().engines); }
  // Jobs handed to the fake worker pool; the tests expect one per started run, whether or not it
  // has executed.
  size_t jobs() { return ui.fakes().threads->jobs.size(); }
  // Compares the whole file with the bytes read when the fixture was built, so any change in its
  // content fails this.
  bool settings_untouched() { return test::read_all(app.config_path) == settings; }
  // The recorded worker runs, then its final message is taken in.
  void finish_run() {
    // run() executes the recorded job in place; frames_until then draws frames until running is
    // false and fails the test if that never happens.
    ui.fakes().threads->run();
    ASSERT_TRUE(ui.frames_until([&] { return !app.running; }));
  }
  // Scoped to this case's window, so the shared kBox label finds the box of the warning under
  // test.
  void click(std::string_view label) { ui.click_in(c.window, label); }

  // Refers to a kWarnings row, which lives for the whole program and so outlives every fixture.
  const WarningCase& c;
  test::WindowsUi ui;
  // Declared after ui because members are initialised in declaration order, and the app comes from
  // the harness.
  app::OstrelApp& app = ui.app();
  // Read during member initialisation, before the constructor body, so it holds the file as it was
  // before `before` or any request ran.
  const std::string settings = test::read_all(app.config_path);
};

TEST(RiskWarnings, ConfirmingStartsTheRunAndLeavesTheSettingsFileAlone) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    // The box is left unticked: confirm must start the run but write nothing.
    WarningUi w(c);
    ASSERT_TRUE(w.ui.window_drawn(c.window));
    EXPECT_FALSE(w.app.running);
    // The request alone has only opened the warning; no job exists yet.
    EXPECT_EQ(w.jobs(), 0u);

    w.click(c.confirm);
    EXPECT_FALSE(w.app.*c.flag);
    EXPECT_TRUE(w.app.running);
    EXPECT_EQ(w.jobs(), 1u);
    // With the box unticked, confirm leaves the setting false in memory as well as in the file.
    EXPECT_FALSE(w.app.config.*c.dismissed);
    EXPECT_TRUE(w.settings_untouched());
    w.finish_run();
    EXPECT_EQ(w.runs(), 1u);
    // One more frame so the closed window drops out of what the driver sees as drawn.
    w.ui.frames(1);
    EXPECT_FALSE(w.ui.window_drawn(c.window));
  }
}

TEST(RiskWarnings, ATickedBoxIsSavedBeforeTheRunAndTheNextRequestStartsAtOnce) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w(c);
    // Ticking changes only the in-memory state, shown checked in the window, until confirm is
    // pressed.
    w.click(kBox);
    EXPECT_TRUE(w.app.*c.dont_show);
    EXPECT_TRUE(w.ui.item_checked_in(c.window, kBox));
    w.click(c.confirm);

    // Saved while the run has not reached the engines yet.
    EXPECT_TRUE(w.app.running);
    // No engine run yet, yet the setting is already in the file below, so the save happens before
    // the job executes.
    EXPECT_EQ(w.runs(), 0u);
    EXPECT_TRUE(w.app.config.*c.dismissed);
    ASSERT_FALSE(w.app.last_error) << *w.app.last_error;
    // Read back by tomllib and by the project's own loader, so both readers agree on the key and
    // its value.
    EXPECT_EQ(test::read_with_tomllib(w.app.config_path)[c.key], true);
    auto reloaded = core::AppConfig::load_from_file(w.app.config_path);
    ASSERT_TRUE(reloaded.ok());
    EXPECT_TRUE((*reloaded).*c.dismissed);
    w.finish_run();
    EXPECT_EQ(w.runs(), 1u);

    // A second request with the setting saved: the flag stays false and the run starts straight
    // away.
    w.request();
    EXPECT_FALSE(w.app.*c.flag) << "no warning once dismissed";
    EXPECT_FALSE(w.ui.window_drawn(c.window));
    EXPECT_TRUE(w.app.running);
    w.finish_run();
    // Two runs: one from confirm and one from the request that skipped the warning.
    EXPECT_EQ(w.runs(), 2u);
  }
}

TEST(RiskWarnings, TheCrossAndCancelStartNothingAndSaveNothing) {
  struct Close {
    const WarningCase& warning;
    const char* control;
    bool box_kept;  // the box shows its last state when the warning opens again
  };
  // The messenger warning is closed only by the cross and reopens with the box unticked; the Avito
  // warning keeps its tick after both the cross and "Отмена".
  const Close closes[] = {
      {kWarnings[0], "×", false},
      {kWarnings[1], "×", true},
      {kWarnings[1], "Отмена", true},
  };
  for (const Close& close : closes) {
    const WarningCase& c = close.warning;
    SCOPED_TRACE(std::string(c.what) + " / " + close.control);
    WarningUi w(c);
    // Ticking first shows that a close discards even a ticked box from the config and the file.
    w.click(kBox);
    ASSERT_TRUE(w.app.*c.dont_show);
    w.click(close.control);
    EXPECT_FALSE(w.app.*c.flag);
    EXPECT_FALSE(w.app.running);
    EXPECT_EQ(w.jobs(), 0u);
    EXPECT_FALSE(w.app.config.*c.dismissed);
    EXPECT_TRUE(w.settings_untouched());
    w.ui.frames(1);
    EXPECT_FALSE(w.ui.window_drawn(c.window));

    // Nothing was saved, so the same request opens the warning again.
    w.request();
    ASSERT_TRUE(w.ui.window_drawn(c.window)) << "shown again";
    EXPECT_EQ(w.ui.item_checked_in(c.window, kBox), close.box_kept);
  }
}

TEST(RiskWarnings, ARunThatBeganWhileTheWarningStoodOpenCannotBeJoinedByASecond) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    WarningUi w(c);
    w.click(kBox);

    // Another list's run begins while this warning is open, so one job is already queued.
    c.meanwhile(w.app, w.ui.fakes().ui);
    ASSERT_TRUE(w.app.running);
    ASSERT_EQ(w.jobs(), 1u);
    w.ui.frames(1);
    // Confirm is drawn disabled and the note explains why; clicking it starts nothing and saves
    // nothing.
    EXPECT_TRUE(w.ui.item_disabled(c.confirm));
    EXPECT_TRUE(w.ui.text_drawn(kRunInProgressNote)) << "the faded button says why";
    w.click(c.confirm);
    EXPECT_TRUE(w.app.*c.flag) << "the warning stays";
    EXPECT_EQ(w.jobs(), 1u) << "no second run";
    EXPECT_FALSE(w.app.config.*c.dismissed);
    EXPECT_TRUE(w.settings_untouched());

    // Once that run has ended the warning starts its own.
    w.finish_run();
    w.ui.frames(1);
    EXPECT_FALSE(w.ui.item_disabled(c.confirm));
    EXPECT_FALSE(w.ui.text_drawn(kRunInProgressNote));
    w.click(c.confirm);
    EXPECT_FALSE(w.app.*c.flag);
    EXPECT_TRUE(w.app.running);
    // Now confirm saves the box ticked earlier and starts this warning's own run.
    EXPECT_TRUE(w.app.config.*c.dismissed);
  }
}

TEST(RiskWarnings, ASettingThatCannotBeSavedStaysInTheLastErrorWhileTheRunStarts) {
  for (const WarningCase& c : kWarnings) {
    SCOPED_TRACE(c.what);
    // The settings file's folder is a plain file.
    WarningUi w(c, [](app::OstrelApp& app) {
      // An empty plain file where the settings folder would be, so writing config.toml beneath it
      // cannot succeed.
      test::write_file(app.data_dir / "blocker", "");
      app.config_path = app.data_dir / "blocker" / "config.toml";
    });
    w.click(kBox);
    w.click(c.confirm);
    // The failed save does not block the run; its error is prefixed with the file name.
    EXPECT_TRUE(w.app.running);
    ASSERT_TRUE(w.app.last_error);
    EXPECT_TRUE(w.app.last_error->starts_with("config.toml: ")) << *w.app.last_error;
    w.finish_run();
    EXPECT_EQ(w.runs(), 1u);
  }
}

TEST(RiskWarnings, OneRecipientStartsTheBroadcastAtOnce) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // With a single phone the request skips the warning and starts the broadcast directly.
  app.set_phones({"79001234567"});
  app.message = "Здравствуйте!";
  app.request_start_broadcast(ui.fakes().ui);
  ui.frames(1);
  EXPECT_FALSE(app.show_ban_warning);
  EXPECT_FALSE(ui.window_drawn("ban_warn"));
  EXPECT_TRUE(app.running);
  // The queued job runs synchronously so the engine count can be checked.
  ui.fakes().threads->run();
  EXPECT_EQ(ui.fakes().engines->broadcasts.size(), 1u);
}

TEST(RiskWarnings, TheRecommendationsLinkOpensThePageAndTheWarningStays) {
  WarningUi w(kWarnings[0]);
  // The link goes to the fake shell, which records each page it was asked to open.
  w.click("Рекомендации по рассылке в мессенджеры");
  ASSERT_FALSE(w.ui.fakes().shell->opened.empty());
  // The page address is the configured server_url followed by "/recommendations".
  EXPECT_EQ(w.ui.fakes().shell->opened.back(), w.app.config.server_url + "/recommendations");
  // Following the link leaves the warning open and starts no run.
  EXPECT_TRUE(w.app.show_ban_warning);
  EXPECT_FALSE(w.app.running);
}

// The drawn warnings: texts in order, the red panel around the warning text, the icon.
TEST(RiskWarnings, TheWarningsDrawTheirTextsPanelAndIcon) {
  // Per warning: its title, the text in the red panel, the body texts and the controls, all in
  // drawing order.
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
    WarningUi w(c.warning);
    test::WindowsUi& fresh = w.ui;
    const char* window = c.warning.window;
    // Expected order: title, panel text, body texts, then the box and buttons.
    Texts expected{c.title, c.panel_text};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
    // Each entry found carries its drawn lines; the size check makes the indexing below valid.
    const auto found = test::expect_texts_in_order(fresh.driver(), window, expected);
    ASSERT_EQ(found.size(), expected.size());
    // Title in the dark colour, panel text in the error colour and strong 13 font, the first body
    // text in the strong text colour, the box label in body colour.
    EXPECT_EQ(found[0].lines[0].colour, palette::kDark);
    EXPECT_EQ(found[1].lines[0].colour, palette::kError);
    EXPECT_EQ(found[1].lines[0].font, font(FontFace::Strong, 13));
    EXPECT_EQ(found[2].lines[0].colour, palette::kStrongText);
    EXPECT_EQ(fresh.text_colour(kBox), palette::kBody);

    // The panel's pale red fill, 412 wide (its opaque part inside the soft edge), holds the
    // warning text.
    const auto panels = test::rects_in(fresh.driver(), window, palette::kErrorBackground);
    // Exactly one shape in the panel colour is drawn in this window.
    ASSERT_EQ(panels.size(), 1u);
    const ImRect panel(panels[0].min, panels[0].max);
    EXPECT_NEAR(panel.GetWidth(), 411, 1);
    // Every wrapped line of the panel text starts inside the panel, while the first body line
    // starts outside it.
    for (const test::DrawnText& line : found[1].lines) EXPECT_TRUE(panel.Contains(line.min));
    EXPECT_FALSE(panel.Contains(found[2].lines[0].min));

    // The red triangle, 27 × 25.2 points (its opaque part a little less), before the title and
    // with its white "!".
    std::vector<test::DrawnRect> triangles;
    // Filled shapes in the error colour that end left of the title's first line: the icon, not
    // other red items drawn after the title.
    for (const test::DrawnRect& r : test::rects_in(fresh.driver(), window, palette::kError))
      if (r.filled && r.max.x <= found[0].lines[0].min.x) triangles.push_back(r);
    ASSERT_FALSE(triangles.empty());
    EXPECT_NEAR(triangles[0].max.x - triangles[0].min.x, 26, 1.5);
    EXPECT_NEAR(triangles[0].max.y - triangles[0].min.y, 24.2, 1.5);
    const auto texts = test::texts_in(fresh.driver(), window);
    // The "!" is drawn in the card colour and lies horizontally inside the triangle.
    const auto mark = std::find_if(texts.begin(), texts.end(), [](const test::DrawnText& t) { return t.text == "!"; });
    ASSERT_NE(mark, texts.end());
    EXPECT_EQ(mark->colour, palette::kCard);
    EXPECT_GT(mark->min.x, triangles[0].min.x);
    EXPECT_LT(mark->max.x, triangles[0].max.x);
  }
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
