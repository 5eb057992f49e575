// The status bars: indicators, progress texts, the start/stop button, pause, retry, summaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "core/channel.h"
#include "core/email_list.h"
#include "support/ui/shell_fixture.h"

namespace ostrel::test {
namespace {

using gui::app::Section;

class StatusBar : public ShellTest {
 protected:
  // A text drawn in the bar's panel (the section's body may show the same words).
  bool bar_text(std::string_view piece) {
    return std::any_of(ui().texts().begin(), ui().texts().end(), [&](const DrawnText& t) {
      return t.layer.find("statusbar") != std::string::npos && t.text.find(piece) != std::string::npos;
    });
  }

  // Ten recipients, none processed, the run in progress.
  void running_with_ten(bool random_pause) {
    app().set_phones({"+79000000000", "+79000000001", "+79000000002", "+79000000003", "+79000000004", "+79000000005",
                      "+79000000006", "+79000000007", "+79000000008", "+79000000009"});
    app().random_pause = random_pause;
    app().config.pause_min = 5;
    app().config.pause_max = 15;
    app().progress_total = 10;
    app().progress_current = 0;
    app().running = true;
  }
};

TEST_F(StatusBar, ProgressTextsWhileAndAfterARun) {
  running_with_ten(true);
  draw();
  EXPECT_TRUE(ui().text("Отправка 1 из 10… · осталось ~3 мин"));
  running_with_ten(false);
  draw();
  EXPECT_TRUE(ui().text("Отправка 1 из 10… · осталось ~1 мин"));
  EXPECT_TRUE(ui().has("Остановить##start"));
  EXPECT_TRUE(ui().has("Пауза##pause"));
  EXPECT_FALSE(ui().has("Отложить")) << "no delayed start while running";

  // After the run: 7 sent, 2 failed.
  app().running = false;
  app().progress_sent = 7;
  app().progress_failed = 2;
  app().progress_current = 9;
  app().failed_phones = {"+79000000007", "+79000000008"};
  draw();
  // At the default width the run's text takes fewer words and the summary gives way; every
  // figure and the whole retry label stay.
  EXPECT_TRUE(ui().text("7 дост. · 2 ошиб. …") || ui().text("7 доставлено · 2 с ошибкой …")) << ui().all_text();
  EXPECT_TRUE(ui().has("Повторить неудачные · 2")) << ui().all_text();
  ui().set_display_size(ImVec2(1700, 820));
  draw();
  EXPECT_TRUE(ui().text("Готово · 7 доставлено · 2 с ошибкой"));
  EXPECT_TRUE(bar_text("10 номеров · 0 симв."));
  EXPECT_TRUE(ui().has("Повторить неудачные · 2")) << "the whole label where there is room";
  EXPECT_TRUE(ui().has("Повторить неудачные · 2"));
  EXPECT_TRUE(ui().has("Отложить"));
  EXPECT_FALSE(ui().has("Пауза##pause"));
  // The filled part of the track: 9 of 10.
  const auto bars = ui().rects_of(rgb_colour(0x2A6FDB));
  const auto tracks = ui().rects_of(rgb_colour(0xE3E8F0));
  ASSERT_FALSE(bars.empty());
  ASSERT_FALSE(tracks.empty());
  // The track is the lowest shape of that colour (the sidebar's separator shares it).
  const auto& track = *std::max_element(tracks.begin(), tracks.end(),
                                        [](const DrawnRect& a, const DrawnRect& b) { return a.min.y < b.min.y; });
  const auto bar = std::find_if(bars.begin(), bars.end(), [&](const DrawnRect& r) {
    return std::abs(r.min.y - track.min.y) < 1 && std::abs(r.min.x - track.min.x) < 1;
  });
  ASSERT_NE(bar, bars.end());
  EXPECT_NEAR(bar->max.x - bar->min.x, (track.max.x - track.min.x) * 0.9f, 1.0f);
  // 6 high: the opaque vertices lie half a point in from each edge, give or take the maths
  // library's last bits.
  EXPECT_NEAR(track.max.y - track.min.y, 5, 0.5f);

  // A counter at 0 hides the column.
  app().progress_total = 0;
  draw();
  EXPECT_FALSE(ui().text("Готово"));
}

// How a finished run's row looks in one bar: the texts it may show and what is known of them.
struct FinishedRow {
  const char* name;
  Section section;
  uint64_t unconfirmed;
  std::string full;                  // the run's whole text
  std::vector<std::string> forms;    // every form it may take, the full one first
  std::vector<std::string> figures;  // the run's figures, each in every form
  std::string summary;
  std::string indicator;
  uint32_t dot;  // the indicator dot's colour
  std::string retry_whole, retry_short;
  uint64_t not_reached = 0;  // of the list, never come to (messengers): the retry takes them too
};

// 47 recipients after a run: 2 failed, `unconfirmed` (0 or 1) that may have gone, `not_reached`
// and the rest delivered; 47 letters after a campaign, 2 failed and `unconfirmed` unconfirmed.
void finish_run(gui::app::OstrelApp& app, const FinishedRow& row) {
  app.section = row.section;
  if (row.section == Section::Messengers) {
    std::vector<std::string> phones;
    for (int i = 0; i < 47; ++i) phones.push_back("+7900000" + std::to_string(1000 + i));
    app.set_phones(phones);
    app.progress_sent = 45 - row.unconfirmed - row.not_reached;
    app.progress_failed = 2;
    app.progress_unconfirmed = row.unconfirmed;
    app.progress_not_reached = row.not_reached;
    app.failed_phones.assign(phones.begin(), phones.begin() + 2 + static_cast<long>(row.not_reached));
    app.failed_phones_not_reached = row.not_reached;
    app.progress_total = app.progress_current = 47;
    app.message = "Скидка 25% до воскресенья";
    return;
  }
  app.config.smtp_host = "smtp.example.org";
  app.config.smtp_username = "news@example.org";
  app.config.smtp_from_email = "news@example.org";
  core::EmailRecipients list;
  for (int i = 0; i < 47; ++i)
    list.push_back(core::EmailRecipient::plain("client" + std::to_string(i) + "@example.org"));
  app.set_emails(std::move(list));
  app.email_subject = "Тема";
  app.email_html = "<p>Текст</p>";
  app.failed_emails = {"client0@example.org", "client1@example.org"};
  app.email_progress_failed = 2;
  app.email_progress_unconfirmed = row.unconfirmed;
  app.email_progress_done = app.email_progress_total = 47;
}

const FinishedRow kFinishedRows[] = {
    {"messengers",
     Section::Messengers,
     0,
     "Готово · 45 доставлено · 2 с ошибкой",
     {"Готово · 45 доставлено · 2 с ошибкой", "45 доставлено · 2 с ошибкой …", "45 дост. · 2 ошиб. …", "✓ 45 · ✗ 2 …"},
     {"45", "2"},
     "47 номеров · 25 симв.",
     "драйвер · ожидание",
     0x8A94A6,
     "Повторить неудачные · 2",
     "Повторить · 2"},
    {"messengers, one maybe sent",
     Section::Messengers,
     1,
     "Готово · 44 доставлено · 2 с ошибкой · 1 не подтверждено",
     {"Готово · 44 доставлено · 2 с ошибкой · 1 не подтверждено", "44 доставлено · 2 с ошибкой · 1 не подтверждено …",
      "44 дост. · 2 ошиб. · 1 не подтв. …", "✓ 44 · ✗ 2 · ? 1 …"},
     {"44", "2", "1"},
     "47 номеров · 25 симв.",
     "драйвер · ожидание",
     0x8A94A6,
     "Повторить неудачные · 2",
     "Повторить · 2"},
    {"messengers, some not reached",
     Section::Messengers,
     1,
     "Готово · 41 доставлено · 2 с ошибкой · 1 не подтверждено · до 3 не дошла очередь",
     {"Готово · 41 доставлено · 2 с ошибкой · 1 не подтверждено · до 3 не дошла очередь",
      "41 доставлено · 2 с ошибкой · 1 не подтверждено · до 3 не дошла очередь …",
      "41 дост. · 2 ошиб. · 1 не подтв. · 3 не дошли …", "✓ 41 · ✗ 2 · ? 1 · → 3 …"},
     {"41", "2", "1", "3"},
     "47 номеров · 25 симв.",
     "драйвер · ожидание",
     0x8A94A6,
     "Повторить и дослать · 5",
     "Повт. и досл. · 5",
     3},
    {"e-mail",
     Section::Email,
     0,
     "Готово · 47 обработано · 2 с ошибкой",
     {"Готово · 47 обработано · 2 с ошибкой", "47 обработано · 2 с ошибкой …", "47 обраб. · 2 ошиб. …",
      "47 обр. · ✗ 2 …"},
     {"47", "2"},
     "47 адрес.",
     "SMTP готов",
     0x2A6FDB,
     "Повторить · 2",
     "Повторить · 2"},
    {"e-mail, one unconfirmed",
     Section::Email,
     1,
     "Готово · 47 обработано · 2 с ошибкой · 1 не подтверждено",
     {"Готово · 47 обработано · 2 с ошибкой · 1 не подтверждено", "47 обработано · 2 с ошибкой · 1 не подтверждено …",
      "47 обраб. · 2 ошиб. · 1 не подтв. …", "47 обр. · ✗ 2 · ? 1 …"},
     {"47", "2", "1"},
     "47 адрес.",
     "SMTP готов",
     0x2A6FDB,
     "Повторить · 2",
     "Повторить · 2"},
};

// The texts drawn in the tooltip layer.
std::string tooltip_text(const UiDriver& ui) {
  std::string out;
  for (const DrawnText& t : ui.texts())
    if (t.layer.find("Tooltip") != std::string::npos) out += t.text + "\n";
  return out;
}

// Every figure of the run stays in the row at every window size from the smallest: what gives
// way is words (a shorter form, marked as shortened, with the whole text in the tooltip). A
// short row gives way in one order: the track narrows to its floor of 120 (until then it takes
// all the room left of the next item, up to 420), the run's text takes shorter words, the
// retry label its short one, the summary leaves the row for the track's tooltip, and last the
// indicator's text for the dot's. At the default size and wider the indicator's text and the
// whole retry label are there. Nothing runs under the next item. Both bars.
TEST_F(StatusBar, EveryFigureOfARunStaysInTheRowAndWordsGiveWay) {
  for (const FinishedRow& c : kFinishedRows) {
    SCOPED_TRACE(c.name);
    finish_run(app(), c);
    for (const ImVec2 window :
         {ImVec2(900, 640), ImVec2(1000, 640), ImVec2(1060, 820), ImVec2(1120, 820), ImVec2(1180, 820),
          ImVec2(1240, 820), ImVec2(1300, 820), ImVec2(1400, 820), ImVec2(1700, 820)}) {
      SCOPED_TRACE(window.x);
      ui().set_display_size(window);
      draw();
      draw();
      std::optional<DrawnRect> track;
      for (const DrawnRect& r : ui().rects_of(rgb_colour(0xE3E8F0)))
        if (r.layer.find("statusbar") != std::string::npos && (!track || r.min.y > track->min.y)) track = r;
      ASSERT_TRUE(track);
      std::optional<DrawnText> text, summary_text, indicator;
      for (const DrawnText& t : ui().texts()) {
        if (t.layer.find("statusbar") == std::string::npos) continue;
        if (t.min.y > track->max.y && t.min.x >= track->min.x - 1 && t.min.x <= track->min.x + 1) text = t;
        if (t.text == c.summary) summary_text = t;
        if (t.text == c.indicator) indicator = t;
      }
      ASSERT_TRUE(text) << ui().all_text();
      const bool retry_whole = ui().has(c.retry_whole);
      const auto retry = retry_whole ? ui().item(c.retry_whole) : ui().item(c.retry_short);
      ASSERT_TRUE(retry);

      // One of the forms, each holding every figure.
      EXPECT_NE(std::find(c.forms.begin(), c.forms.end(), text->text), c.forms.end()) << text->text;
      for (const std::string& figure : c.figures)
        EXPECT_NE(text->text.find(figure), std::string::npos) << figure << " in " << text->text;
      const bool whole = text->text == c.full;
      if (!whole) {
        EXPECT_TRUE(text->text.ends_with("…")) << "a shortened text is marked: " << text->text;
      }
      const float track_width = track->max.x - track->min.x + 1;
      EXPECT_GE(track_width, 120 - 0.5f) << "the track at its floor or wider";
      EXPECT_LE(track_width, 420 + 0.5f);
      const float next_left = summary_text ? summary_text->min.x : retry->min.x;
      // The track takes the room up to the next item (up to its widest) before a text gives way.
      if (track_width < 420 - 1) {
        EXPECT_NEAR(track->max.x + 1, next_left - 14, 1.5f) << "the track leaves room unused";
      }
      // The order: each gives way only after the one before it.
      if (summary_text) {
        EXPECT_TRUE(indicator);
      }
      if (!retry_whole) {
        EXPECT_FALSE(whole) << "the run's text takes fewer words first";
      }
      if (window.x >= 1060) {
        EXPECT_TRUE(retry_whole || summary_text) << "the short retry label only to keep the summary in the row";
        EXPECT_TRUE(indicator) << "the indicator's text at the default size";
      }
      if (indicator) {
        EXPECT_LE(indicator->max.x, track->min.x - 14 + 0.5f);
      }
      EXPECT_LE(text->max.x, next_left - 14 + 0.5f) << text->text;
      EXPECT_LE(track->max.x, next_left - 14 + 0.5f);
      if (summary_text) {
        EXPECT_LE(summary_text->max.x, retry->min.x - 14 + 0.5f);
      }
      if (!whole || !summary_text) {
        // What the row left out is the track's tooltip: the whole text and the summary.
        ui().hover_at(ImVec2((track->min.x + track->max.x) / 2, (track->min.y + track->max.y) / 2));
        draw();
        draw();
        const std::string tip = tooltip_text(ui());
        if (!whole) {
          EXPECT_NE(tip.find(c.full), std::string::npos) << tip;
        }
        if (!summary_text) {
          EXPECT_NE(tip.find(c.summary), std::string::npos) << tip;
        }
        ui().hover_at(ImVec2(1, 1));
        draw();
        draw();
      }
      if (!indicator) {
        // Left out of the row, the indicator's text is the dot's tooltip.
        std::optional<DrawnRect> dot;
        for (const DrawnRect& r : ui().rects_of(rgb_colour(c.dot)))
          if (r.layer.find("statusbar") != std::string::npos && r.max.x - r.min.x < 8) dot = r;
        ASSERT_TRUE(dot);
        ui().hover_at(ImVec2((dot->min.x + dot->max.x) / 2, (dot->min.y + dot->max.y) / 2));
        draw();
        draw();
        EXPECT_NE(tooltip_text(ui()).find(c.indicator), std::string::npos) << ui().all_text();
        ui().hover_at(ImVec2(1, 1));
        draw();
        draw();
      }
    }
  }
}

// Words give way before the figures: the position and the time left stay.
TEST_F(StatusBar, ANarrowBarKeepsThePositionAndTheTimeLeft) {
  running_with_ten(true);
  ui().set_display_size(ImVec2(900, 640));
  draw();
  draw();
  const auto pause = ui().item("Пауза##pause");
  const auto text = ui().text("1 из 10");
  ASSERT_TRUE(pause && text) << ui().all_text();
  EXPECT_TRUE(text->text == "Отправка 1 из 10… · осталось ~3 мин" || text->text == "1 из 10 · ~3 мин …") << text->text;
  EXPECT_LE(text->max.x, pause->min.x - 14 + 0.5f);
}

TEST_F(StatusBar, EmailTimeLeftAndDone) {
  app().section = Section::Email;
  app().email_running = true;
  app().email_progress_total = 5;
  app().email_progress_done = 2;
  draw();
  EXPECT_TRUE(ui().text("Отправка 3 из 5… · осталось ~18 с"));
  app().email_progress_done = 5;
  draw();
  EXPECT_TRUE(ui().text("Отправка 5 из 5…"));
  EXPECT_FALSE(ui().text("осталось"));
  app().email_running = false;
  draw();
  EXPECT_TRUE(ui().text("Готово · 5 обработано"));
  EXPECT_TRUE(ui().text("SMTP не настроен"));
}

TEST_F(StatusBar, IndicatorsAndSummaries) {
  app().driver_status = "Локальный chromedriver запущен";
  app().set_phones({});
  for (int i = 0; i < 21; ++i) app().add_phone("+7900100" + std::to_string(1000 + i));
  app().message = "\u2764\ufe0f";
  draw();
  EXPECT_TRUE(ui().text("драйвер · порт 9515"));
  EXPECT_TRUE(bar_text("21 номер · 2 симв."));
  const auto dot = ui().rects_of(rgb_colour(0x2A6FDB));
  EXPECT_FALSE(dot.empty());

  app().section = Section::Websites;
  draw();
  EXPECT_TRUE(ui().text("Авито · готово к старту"));
  app().running = true;
  draw();
  EXPECT_TRUE(ui().text("рассылка Авито идёт"));
  EXPECT_TRUE(ui().has("Пауза##pause")) << "a broadcast is a run here too";
}

// A driver that cannot be provisioned says why: on the indicator's tooltip and in the journal.
TEST_F(StatusBar, ADriverFailureTellsItsReason) {
  app().config.auto_manage_webdriver = true;
  draw();
  ASSERT_EQ(fakes().jobs->bootstraps.size(), 1u);
  const std::string reason = "chromedriver не скачан: HTTP 404 по адресу https://storage.example/chromedriver.zip";
  ASSERT_TRUE(fakes().jobs->bootstraps[0].tx.send(gui::app::DriverSetupMsg{gui::app::DriverSetupMsg::Failed{reason}}));
  draw();
  draw();
  const auto indicator = ui().text("драйвер: ошибка");
  ASSERT_TRUE(indicator) << ui().all_text();
  EXPECT_FALSE(ui().text("Авто-драйвер: ")) << "no tooltip before the pointer is there";
  ui().hover_at(ImVec2((indicator->min.x + indicator->max.x) / 2, (indicator->min.y + indicator->max.y) / 2));
  ui().frames(1);
  EXPECT_TRUE(ui().text("Авто-драйвер: chromedriver не скачан")) << ui().all_text();
  ASSERT_FALSE(app().journal.empty());
  EXPECT_EQ(app().journal.back(), "[драйвер] Авто-драйвер: " + reason);
}

TEST_F(StatusBar, StartCallsTheLauncherAndARunningButtonStops) {
  // Disabled without phones: a click does nothing.
  app().message = "Привет";
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  EXPECT_FALSE(app().running);
  EXPECT_TRUE(fakes().threads->jobs.empty());

  app().add_phone("+79001234567");
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  EXPECT_TRUE(app().running);
  ASSERT_EQ(fakes().threads->jobs.size(), 1u);
  ui().frames(1);
  ASSERT_TRUE(ui().click("Остановить##start"));
  EXPECT_TRUE(app().stop_flag->load());
  EXPECT_TRUE(app().running) << "the button shows Остановить until the run's end message";

  ASSERT_TRUE(ui().click("Пауза##pause"));
  EXPECT_TRUE(app().pause_flag->load());
  ASSERT_TRUE(ui().click("Продолжить##pause"));
  EXPECT_FALSE(app().pause_flag->load());

  // The worker runs against the fake engines and ends the run.
  fakes().threads->run();
  EXPECT_EQ(fakes().engines->broadcasts.size(), 1u);
}

TEST_F(StatusBar, EmailAndAvitoButtonsCallTheirLaunchers) {
  app().section = Section::Email;
  app().config.smtp_host = "smtp.example.org";
  app().config.smtp_username = "sender@example.org";
  app().config.smtp_from_email = "sender@example.org";
  app().set_emails({core::EmailRecipient::plain("a@example.org")});
  app().email_subject = "Тема";
  app().email_html = "<p>Текст</p>";
  draw();
  EXPECT_TRUE(ui().text("SMTP готов"));
  ASSERT_TRUE(ui().click("Отправить"));
  EXPECT_TRUE(app().email_running) << app().last_error.value_or("");
  ASSERT_EQ(fakes().threads->jobs.size(), 1u);
  ui().frames(1);
  EXPECT_FALSE(ui().has("Отложить")) << "no delayed start while sending";
  ASSERT_TRUE(ui().click("Пауза##pause"));
  EXPECT_TRUE(app().email_pause_flag->load());
  EXPECT_FALSE(app().pause_flag->load()) << "the messenger flag is another";
  ASSERT_TRUE(ui().click("Остановить##start"));
  EXPECT_TRUE(app().email_stop_flag->load());
  EXPECT_FALSE(app().stop_flag->load());
  fakes().threads->run();
  EXPECT_EQ(fakes().engines->campaigns.size(), 1u);

  app().section = Section::Websites;
  app().avito_url = "https://www.avito.ru/moskva/telefony";
  app().avito_message = "Здравствуйте! Ещё продаёте?";
  app().config.avito_warning_dismissed = true;
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  EXPECT_TRUE(app().running) << app().last_error.value_or("");
  ui().frames(1);
  EXPECT_TRUE(ui().text("рассылка Авито идёт"));
  ASSERT_FALSE(fakes().threads->jobs.empty());
  ASSERT_TRUE(ui().click("Остановить##start"));
  EXPECT_TRUE(app().stop_flag->load());
  fakes().threads->run();
  EXPECT_EQ(fakes().engines->avito_runs.size(), 1u);
}

TEST_F(StatusBar, StartAllowedInTemplateAndWaitForReplyModes) {
  struct Case {
    bool use_template, wait_for_reply;
    const char* path;
    bool enabled;
  };
  const Case cases[] = {{true, false, "шаблон.xlsx", true},
                        {true, false, "", false},
                        {false, true, "ожидание.xlsx", true},
                        {false, true, "", false}};
  for (const auto& c : cases) {
    app().use_template = c.use_template;
    app().wait_for_reply = c.wait_for_reply;
    app().template_path = c.path;
    draw();
    const auto button = ui().item("Старт рассылки");
    ASSERT_TRUE(button);
    EXPECT_EQ(!button->disabled, c.enabled) << c.use_template << c.wait_for_reply << c.path;
    // The enabled button's blue fill, the disabled one's pale blue.
    EXPECT_EQ(ui().rects_of(rgb_colour(0x9EB2E0)).empty(), c.enabled);
  }
}

TEST_F(StatusBar, RetryButtons) {
  app().failed_phones = {"+79001112233"};
  app().message = "Привет";
  draw();
  ASSERT_TRUE(ui().hover("Повторить неудачные · 1"));
  ui().frames(1);
  EXPECT_TRUE(ui().text("Отправить заново только номерам с ошибкой"));
  ASSERT_TRUE(ui().click("Повторить неудачные · 1"));
  EXPECT_EQ(app().phones, std::vector<std::string>{"+79001112233"});
  EXPECT_TRUE(app().running);

  app().section = Section::Email;
  app().set_emails({core::EmailRecipient::plain("a@example.org"), core::EmailRecipient::plain("b@example.org")});
  app().failed_emails = {"b@example.org"};
  draw();
  ASSERT_TRUE(ui().click("Повторить · 1"));
  ASSERT_EQ(app().emails.size(), 1u);
  EXPECT_EQ(app().emails[0].email, "b@example.org");
  EXPECT_TRUE(app().last_error) << "the launcher refuses the incomplete SMTP account";
}

}  // namespace
}  // namespace ostrel::test
