// The status bars' rules: start allowed, indicators, progress and time-left texts, summaries.
#include <gtest/gtest.h>

#include "ui/rules/run_controls.h"

namespace ostrel::test {
namespace {

using namespace gui::ui::statusbar;

TEST(MessengerStart, AllowedByModeAndInput) {
  struct Case {
    MessengerStart in;
    bool allowed;
    const char* why;
  };
  // With a template or wait-for-reply, only a non-empty workbook path counts, and phones and
  // message are ignored. Plain mode needs phones and a message that is not blank, and a no-break
  // space counts as blank. check_only waives the message but not the phones.
  const Case cases[] = {
      {{.use_template = true, .template_path = "a.xlsx"}, true, "template with a workbook, no phones"},
      {{.use_template = true, .template_path = ""}, false, "template without a workbook"},
      {{.use_template = true, .template_path = "", .phone_count = 3, .message = "hi"},
       false,
       "template ignores phones"},
      {{.phone_count = 0, .message = "Привет"}, false, "plain without phones"},
      {{.phone_count = 2, .message = "Привет"}, true, "plain with phones and message"},
      {{.phone_count = 2, .message = " \t\u00a0"}, false, "blank message"},
      {{.phone_count = 2, .check_only = true, .message = ""}, true, "check only needs no message"},
      {{.phone_count = 0, .check_only = true}, false, "check only needs phones"},
      {{.wait_for_reply = true, .template_path = "wait.xlsx"}, true, "wait-for-reply with a workbook"},
      {{.wait_for_reply = true, .template_path = "", .phone_count = 2, .message = "hi"},
       false,
       "wait-for-reply without a workbook"},
  };
  for (const auto& c : cases) EXPECT_EQ(messenger_start_allowed(c.in), c.allowed) << c.why;
}

// Email start needs the configured flag, at least one address, and a subject and body that are not
// blank. Avito start needs a link and a message that are not blank.
TEST(OtherStarts, EmailAndAvito) {
  EXPECT_TRUE(email_start_allowed(true, 1, "Тема", "<p>x</p>"));
  EXPECT_FALSE(email_start_allowed(false, 1, "Тема", "<p>x</p>"));
  EXPECT_FALSE(email_start_allowed(true, 0, "Тема", "<p>x</p>"));
  EXPECT_FALSE(email_start_allowed(true, 1, "  ", "<p>x</p>"));
  EXPECT_FALSE(email_start_allowed(true, 1, "Тема", "\n"));
  EXPECT_TRUE(avito_start_allowed("https://avito.ru/x", "Здравствуйте"));
  EXPECT_FALSE(avito_start_allowed(" ", "Здравствуйте"));
  EXPECT_FALSE(avito_start_allowed("https://avito.ru/x", ""));
}

TEST(Indicators, FirstConditionThatHolds) {
  struct Case {
    bool bootstrap;
    const char* status;
    Indicator expected;
  };
  // A running bootstrap gives amber downloading whatever the status says. The no-network and
  // failed-to-start statuses give the error dot. A found-local or already-running driver gives the
  // accent text. Anything else, the checking text included, shows waiting.
  const Case cases[] = {
      {true, "Локальный WebDriver найден", {"скачивание драйвера…", DotColour::Amber}},
      {false, "Авто-драйвер: нет сети", {"драйвер: ошибка", DotColour::Error}},
      {false, "Не удалось запустить", {"драйвер: ошибка", DotColour::Error}},
      {false, "Локальный WebDriver", {"драйвер · порт 9515", DotColour::Accent}},
      {false, "Драйвер уже запущен", {"драйвер · порт 9515", DotColour::Accent}},
      {false, "", {"драйвер · ожидание", DotColour::Captions}},
      {false, "Проверка WebDriver…", {"драйвер · ожидание", DotColour::Captions}},
      {false, "что-то ещё", {"драйвер · ожидание", DotColour::Captions}},
  };
  for (const auto& c : cases) EXPECT_EQ(driver_indicator(c.bootstrap, c.status), c.expected) << c.status;
  EXPECT_EQ(smtp_indicator(true), (Indicator{"SMTP готов", DotColour::Accent}));
  EXPECT_EQ(smtp_indicator(false), (Indicator{"SMTP не настроен", DotColour::Amber}));
  EXPECT_EQ(avito_indicator(true), (Indicator{"рассылка Авито идёт", DotColour::Accent}));
  EXPECT_EQ(avito_indicator(false), (Indicator{"Авито · готово к старту", DotColour::Captions}));
}

TEST(Progress, TextsOfTheRun) {
  EXPECT_EQ(messenger_seconds_each(true, 5, 15), 16.0f);
  EXPECT_EQ(messenger_seconds_each(false, 5, 15), 6.0f);
  EXPECT_EQ(email_seconds_each(2, 8), 6.0f);
  // For 5 and 15 seconds, the true flag gives 16 seconds per message and false gives 6. Index 0 of
  // 10 still has all 10 messages left: 10 × 16 = 160 s shows as ~3 мин, and 10 × 6 = 60 s as ~1
  // мин. Index 2 of 5 leaves 3 × 6 = 18 с.
  EXPECT_EQ(progress_text(0, 10, messenger_seconds_each(true, 5, 15)), "Отправка 1 из 10… · осталось ~3 мин");
  EXPECT_EQ(progress_text(0, 10, messenger_seconds_each(false, 5, 15)), "Отправка 1 из 10… · осталось ~1 мин");
  EXPECT_EQ(progress_text(2, 5, email_seconds_each(2, 8)), "Отправка 3 из 5… · осталось ~18 с");
  // An index at or past the total shows the total as the count and drops the time-left part.
  EXPECT_EQ(progress_text(10, 10, 16.0f), "Отправка 10 из 10…");
  EXPECT_EQ(progress_text(12, 10, 16.0f), "Отправка 10 из 10…");
  // A run whose size is not known yet (an Avito run before its first listing) shows no count.
  EXPECT_EQ(progress_text(0, 0, 6.0f), "Отправка…");
  EXPECT_EQ(time_left_text(9, 10, 6.0f), " · осталось ~6 с");
  // 10 × 6.1 = 61 s rounds up to ~2 мин, not down to one.
  EXPECT_EQ(time_left_text(0, 10, 6.1f), " · осталось ~2 мин");
  EXPECT_EQ(messenger_done_text({.delivered = 7, .failed = 2}), "Готово · 7 доставлено · 2 с ошибкой");
  EXPECT_EQ(messenger_done_text({.delivered = 7}), "Готово · 7 доставлено");
  EXPECT_EQ(email_done_text(4, {}), "Готово · 4 обработано");
  using Texts = std::vector<std::string>;
  // Forms run from longest to shortest, and each shortened one ends with "…". A finished run gives
  // two forms and an unknown total only one.
  EXPECT_EQ(progress_texts(0, 10, 6.0f),
            (Texts{"Отправка 1 из 10… · осталось ~1 мин", "1 из 10 · ~1 мин …", "1 из 10 …"}));
  EXPECT_EQ(progress_texts(10, 10, 6.0f), (Texts{"Отправка 10 из 10…", "10 из 10 …"}));
  EXPECT_EQ(progress_texts(0, 0, 6.0f), (Texts{"Отправка…"}));
}

// The track is the share handled: the recipients a run did not reach are not done, whatever
// its last "[n/m]" line said; while it goes, everyone before the one it began is.
TEST(Progress, DoneCountsTheHandledNeverTheNotReached) {
  // A stopped run counts every outcome except not_reached and ignores the position: 3 + 2 + 1 + 4
  // = 10. A running one takes the larger of current − 1 and that sum, so 5 begun with 4 outcomes
  // gives 4, while 6 outcomes give 6. Position 0 gives 0.
  const struct Case {
    const char* name;
    DoneFigures figures;
    uint64_t current;
    bool running;
    uint64_t done;
  } cases[] = {
      {"stopped at the first of 12,345", {.failed = 1, .not_reached = 12344}, 12345, false, 1},
      {"every outcome but the not reached",
       {.delivered = 3, .failed = 2, .unconfirmed = 1, .skipped = 4},
       10,
       false,
       10},
      {"going, the fifth begun", {.delivered = 3, .failed = 1}, 5, true, 4},
      {"going, outcomes ahead of the position", {.delivered = 6}, 5, true, 6},
      {"going, nothing begun", {}, 0, true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(messenger_done(c.figures, c.current, c.running), c.done) << c.name;
}

// Every form of the text after a run keeps every figure; the shorter ones give up words and
// end with the mark of a shortened text. Only the failed are called errors.
TEST(Progress, EveryFormOfTheTextAfterARunKeepsEveryFigure) {
  using Texts = std::vector<std::string>;
  // Skipped figures never appear in these texts. Only the failed figure uses the word for errors.
  // The sign form marks delivered with ✓, failed with ✗, unconfirmed with ? and not reached with
  // →. Email's first figure is the processed count.
  const struct Case {
    Texts texts, expected;
  } cases[] = {
      {messenger_done_texts({.delivered = 7, .failed = 2, .unconfirmed = 1}),
       {"Готово · 7 доставлено · 2 с ошибкой · 1 не подтверждено", "7 доставлено · 2 с ошибкой · 1 не подтверждено …",
        "7 дост. · 2 ошиб. · 1 не подтв. …", "✓ 7 · ✗ 2 · ? 1 …"}},
      {messenger_done_texts({.delivered = 7, .unconfirmed = 3, .skipped = 4}),
       {"Готово · 7 доставлено · 3 не подтверждено", "7 доставлено · 3 не подтверждено …", "7 дост. · 3 не подтв. …",
        "✓ 7 · ? 3 …"}},
      {messenger_done_texts({.delivered = 7, .failed = 2, .not_reached = 5}),
       {"Готово · 7 доставлено · 2 с ошибкой · до 5 не дошла очередь",
        "7 доставлено · 2 с ошибкой · до 5 не дошла очередь …", "7 дост. · 2 ошиб. · 5 не дошли …",
        "✓ 7 · ✗ 2 · → 5 …"}},
      {email_done_texts(4, {.failed = 2, .unconfirmed = 1}),
       {"Готово · 4 обработано · 2 с ошибкой · 1 не подтверждено", "4 обработано · 2 с ошибкой · 1 не подтверждено …",
        "4 обраб. · 2 ошиб. · 1 не подтв. …", "4 обр. · ✗ 2 · ? 1 …"}},
      {email_done_texts(4, {}), {"Готово · 4 обработано", "4 обработано …", "4 обраб. …", "4 обр. …"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.texts, c.expected);
  // Past the signs, the last figures leave whole, down to the first.
  EXPECT_EQ(messenger_fewer_figures({.delivered = 7, .failed = 2, .unconfirmed = 1, .not_reached = 88}),
            (Texts{"✓ 7 · ✗ 2 · ? 1 …", "✓ 7 · ✗ 2 …", "✓ 7 …"}));
  EXPECT_EQ(email_fewer_figures(4, {.failed = 2}), (Texts{"4 обр. …"}));
  EXPECT_EQ(email_fewer_figures(4, {}), Texts{});
  EXPECT_EQ(skipped_line(0), "");
  EXPECT_EQ(skipped_line(4), "Пропущено без отправки: 4 (исключены, повторы, уже писали)");
  // A campaign's letters neither done nor not reached are the repeats it skipped.
  EXPECT_EQ(email_skipped(44, 47, 1), 2u);
  EXPECT_EQ(email_skipped(47, 47, 0), 0u);
  EXPECT_EQ(email_skipped(5, 3, 0), 0u);
  EXPECT_EQ(email_skipped_line(2), "Пропущено без отправки: 2 (повторы адресов)");
  EXPECT_EQ(email_skipped_line(0), "");
}

// The bar shows while running, or afterwards only when both counts are non-zero. Width is the
// argument clamped to 120..420. A zero total gives fraction 0 rather than a division by zero.
TEST(Progress, ColumnAndTrack) {
  EXPECT_TRUE(progress_visible(true, 0, 0));
  EXPECT_TRUE(progress_visible(false, 5, 5));
  EXPECT_FALSE(progress_visible(false, 5, 0));
  EXPECT_FALSE(progress_visible(false, 0, 5));
  EXPECT_EQ(progress_width(620), 420.0f);
  EXPECT_EQ(progress_width(20), 120.0f);
  EXPECT_EQ(progress_width(320), 320.0f);
  EXPECT_EQ(progress_fraction(0, 10), 0.0f);
  EXPECT_EQ(progress_fraction(5, 0), 0.0f);
  EXPECT_EQ(progress_fraction(5, 10), 0.5f);
}

TEST(Summaries, WordFormsAndCharacters) {
  struct Case {
    size_t n;
    const char* summary;
  };
  // Word forms follow the last two digits: 1, 21 and 101 take "номер"; 2–4 and 23 take "номера";
  // 0, 5–20 and 111 take "номеров". Characters are scalar values, so a heart with its selector
  // counts 2.
  const Case cases[] = {{0, "0 номеров"},  {1, "1 номер"},       {2, "2 номера"},    {4, "4 номера"},
                        {5, "5 номеров"},  {11, "11 номеров"},   {14, "14 номеров"}, {21, "21 номер"},
                        {23, "23 номера"}, {111, "111 номеров"}, {101, "101 номер"}};
  for (const auto& c : cases) EXPECT_EQ(messenger_summary(c.n, ""), std::string(c.summary) + " · 0 симв.") << c.n;
  EXPECT_EQ(messenger_summary(21, "Привет"), "21 номер · 6 симв.");
  EXPECT_EQ(messenger_summary(0, "\u2764\ufe0f"), "0 номеров · 2 симв.");
  EXPECT_EQ(messenger_summary(3, "🎉a"), "3 номера · 2 симв.");
  EXPECT_EQ(messenger_summary(12, ""), "12 номеров · 0 симв.");
  EXPECT_EQ(email_summary(3), "3 адрес.");
  EXPECT_EQ(messenger_retry_text(2), "Повторить неудачные · 2");
  EXPECT_EQ(email_retry_text(5), "Повторить · 5");
}

// The retry control says whom it sends to: the failed, the ones the run did not reach, or both.
TEST(RunControlsRules, TheRetryWordsSayWhomItSendsTo) {
  // A zero not_reached gives the failed-only wording. When retried equals not_reached, only the
  // not reached are sent to. Otherwise the wording covers both. The figure is always retried, and
  // the tooltip comes back as a C string.
  const struct {
    size_t retried, not_reached;
    const char *messenger, *email, *tooltip, *short_form;
  } cases[] = {
      {2, 0, "Повторить неудачные · 2", "Повторить · 2", "Отправить заново только номерам с ошибкой", "Повторить · 2"},
      {3, 3, "Дослать остальным · 3", "Дослать остальным · 3",
       "Отправить только тем, до кого не дошла очередь; кому уже отправлено — не уйдёт", "Дослать · 3"},
      {4, 1, "Повторить и дослать · 4", "Повторить и дослать · 4",
       "Отправить номерам с ошибкой и тем, до кого не дошла очередь; кому уже отправлено — не уйдёт",
       "Повт. и досл. · 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messenger);
    EXPECT_EQ(messenger_retry_text(c.retried, c.not_reached), c.messenger);
    EXPECT_EQ(email_retry_text(c.retried, c.not_reached), c.email);
    EXPECT_STREQ(retry_tooltip(c.retried, c.not_reached), c.tooltip);
    EXPECT_EQ(retry_short_text(c.retried, c.not_reached), c.short_form);
  }
}

}  // namespace
}  // namespace ostrel::test
