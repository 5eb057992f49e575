// The figures of the status bars come from the run itself, as its worker reports it through
// the channels: its "[n/m]" and outcome lines, its statuses and its records. The run is started
// from the bar; the worker's reports are sent the way a worker sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/messages.h"
#include "core/channel.h"
#include "core/record_outcome.h"
#include "support/files/workbook_writer.h"
#include "support/ui/shell_fixture.h"
#include "ui/rules/run_controls.h"

namespace ostrel::test {
namespace {

using gui::app::Section;

std::string phone(int i) { return "+7900000000" + std::to_string(i); }

class RunFigures : public ShellTest {
 protected:
  RunFigures() {
    app().config.ban_warning_dismissed = true;
    app().random_pause = false;
  }

  // A window whose bar has room for a finished run's whole text beside its retry.
  void wide() {
    ui().set_display_size(ImVec2(1700, 820));
    draw();
  }

  // A text drawn in the panel of the current bar.
  std::optional<DrawnText> bar_text(std::string_view piece) {
    for (const DrawnText& t : ui().texts())
      if (t.layer.find("statusbar") != std::string::npos && t.text.find(piece) != std::string::npos) return t;
    return std::nullopt;
  }
  std::string bar_texts() {
    std::string out;
    for (const DrawnText& t : ui().texts())
      if (t.layer.find("statusbar") != std::string::npos) out += t.text + "\n";
    return out;
  }

  void report(std::string line) {
    ASSERT_TRUE(app().ui_tx.send(gui::app::UiMsg{gui::app::UiMsg::Log{std::move(line)}}));
  }
  void finish(size_t count, size_t sent) {
    gui::app::BroadcastFinished finished;
    for (size_t i = 0; i < count; ++i)
      finished.records.push_back({phone(static_cast<int>(i)), i < sent ? "" : "нет WhatsApp", "10:00:00", i < sent});
    ASSERT_TRUE(app().ui_tx.send(gui::app::UiMsg{std::move(finished)}));
  }

  // The e-mail screen with an account on smtp.example.org and a letter to `list`.
  void campaign_to(const core::EmailRecipients& list) {
    app().section = Section::Email;
    app().config.smtp_host = "smtp.example.org";
    app().config.smtp_username = "sender@example.org";
    app().config.smtp_from_email = "sender@example.org";
    app().set_emails(list);
    app().email_subject = "Тема";
    app().email_html = "<p>Текст</p>";
  }

  // Starts a messenger run from the bar; the worker is kept, its reports come from the test.
  void start() {
    draw();
    ASSERT_TRUE(ui().click("Старт рассылки"));
    ASSERT_TRUE(app().running) << app().last_error.value_or("");
    ASSERT_EQ(fakes().threads->jobs.size(), 1u);
  }

  // The share of the track the bar fills.
  float filled_share() {
    const auto tracks = ui().rects_of(rgb_colour(0xE3E8F0));
    const auto bars = ui().rects_of(rgb_colour(0x2A6FDB));
    if (tracks.empty()) return -1;
    const auto& track = *std::max_element(tracks.begin(), tracks.end(),
                                          [](const DrawnRect& a, const DrawnRect& b) { return a.min.y < b.min.y; });
    for (const DrawnRect& bar : bars)
      if (std::abs(bar.min.y - track.min.y) < 1 && std::abs(bar.min.x - track.min.x) < 1)
        return (bar.max.x - bar.min.x) / (track.max.x - track.min.x);
    return 0;
  }
};

// Ten recipients in every mode; the workbook modes take theirs from the workbook, so none is in
// the phone list. Four recipients done and the fifth begun, then the end: 8 sent, 2 failed.
TEST_F(RunFigures, EveryModeCountsWhatItsRunReports) {
  enum class Mode { Plain, CheckOnly, Template, WaitForReply };
  const struct Case {
    const char* name;
    Mode mode;
  } cases[] = {{"plain", Mode::Plain},
               {"check only", Mode::CheckOnly},
               {"template", Mode::Template},
               {"wait for reply", Mode::WaitForReply}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().use_template = c.mode == Mode::Template;
    app().wait_for_reply = c.mode == Mode::WaitForReply;
    app().check_only = c.mode == Mode::CheckOnly;
    app().message = "Здравствуйте";
    std::vector<std::vector<BookCell>> rows;
    for (int i = 0; i < 10; ++i)
      rows.push_back({phone(i), std::string("Привет"), std::string("1"), std::string("Ещё")});
    app().template_path = write_book(dir_.path() / "шаблон.xlsx", rows).string();
    app().clear_phones();
    if (c.mode == Mode::Plain || c.mode == Mode::CheckOnly)
      for (int i = 0; i < 10; ++i) app().add_phone(phone(i));
    fakes().threads->jobs.clear();
    start();
    for (int i = 0; i < 4; ++i) {
      report("[" + std::to_string(i + 1) + "/10] " + phone(i));
      if (c.mode == Mode::WaitForReply) report("⏳ Ждём ответа до 1 мин: " + phone(i));
      report(i == 3 ? "Отказ " + phone(i) + ": нет WhatsApp"
                    : (c.mode == Mode::CheckOnly ? "Проверка OK (без отправки): " : "Отправлено: ") + phone(i));
      if (c.mode == Mode::WaitForReply && i != 3) report("Отправлено сообщение после ответа: " + phone(i));
    }
    report("[5/10] " + phone(4));
    draw();
    EXPECT_TRUE(bar_text("Отправка 5 из 10…")) << bar_texts();
    EXPECT_NEAR(filled_share(), 0.4f, 0.02f);

    finish(10, 8);
    draw();
    EXPECT_FALSE(app().running);
    wide();
    EXPECT_TRUE(bar_text("Готово · 8 доставлено · 2 с ошибкой")) << bar_texts();
    ui().set_display_size(ImVec2(1060, 820));
    EXPECT_NEAR(filled_share(), 1.0f, 0.02f);
  }
}

// "Очистить" while a run goes: the list is gone, the run's figures are not.
TEST_F(RunFigures, ClearingTheListDuringARunKeepsTheBarTrue) {
  app().message = "Здравствуйте";
  for (int i = 0; i < 5; ++i) app().add_phone(phone(i));
  start();
  report("[1/5] " + phone(0));
  report("Отправлено: " + phone(0));
  report("[2/5] " + phone(1));
  draw();
  ASSERT_TRUE(ui().click("Очистить"));
  EXPECT_TRUE(app().phones.empty());
  report("Отправлено: " + phone(1));
  report("[3/5] " + phone(2));
  draw();
  EXPECT_TRUE(bar_text("Отправка 3 из 5…")) << bar_texts();
  finish(5, 5);
  draw();
  EXPECT_TRUE(bar_text("Готово · 5 доставлено")) << bar_texts();

  // The same on the e-mail screen, whose list goes on changing while it sends.
  core::EmailRecipients list;
  for (int i = 0; i < 5; ++i) list.push_back(core::EmailRecipient::plain("a" + std::to_string(i) + "@example.org"));
  campaign_to(list);
  draw();
  ASSERT_TRUE(ui().click("Отправить"));
  ASSERT_TRUE(app().email_running) << app().last_error.value_or("");
  const auto status = [&](size_t i, gui::app::RecipientStatus s) {
    ASSERT_TRUE(app().email_tx.send(gui::app::EmailMsg{gui::app::EmailMsg::Status{i, s}}));
  };
  status(0, gui::app::RecipientStatus::Sent);
  status(1, gui::app::RecipientStatus::InProgress);
  draw();
  ASSERT_TRUE(ui().click("Очистить"));
  EXPECT_TRUE(app().emails.empty());
  status(1, gui::app::RecipientStatus::Failed);
  status(2, gui::app::RecipientStatus::Sent);
  draw();
  EXPECT_TRUE(bar_text("Отправка 4 из 5…")) << bar_texts();
  // Another list imported meanwhile does not restart the count either.
  app().set_emails({core::EmailRecipient::plain("new@example.org")});
  draw();
  EXPECT_TRUE(bar_text("Отправка 4 из 5…")) << bar_texts();
}

// An e-mail campaign's lines carry "[n/m]" too; the messengers bar shows only its own runs.
TEST_F(RunFigures, EachBarShowsOnlyItsOwnRun) {
  campaign_to({core::EmailRecipient::plain("a@example.org"), core::EmailRecipient::plain("b@example.org")});
  fakes().engines->journal_lines = {"[1/2] a@example.org", "✓ Отправлено a@example.org", "[2/2] b@example.org",
                                    "✓ Отправлено b@example.org"};
  fakes().engines->email_result = std::vector<core::DeliveryRecord>{{"a@example.org", "", "10:00:00", true},
                                                                    {"b@example.org", "", "10:00:01", true}};
  draw();
  ASSERT_TRUE(ui().click("Отправить"));
  fakes().threads->run();
  draw();
  draw();
  EXPECT_FALSE(app().email_running);
  EXPECT_TRUE(bar_text("Готово · 2 обработано")) << bar_texts();

  app().section = Section::Messengers;
  draw();
  EXPECT_FALSE(bar_text("Готово")) << bar_texts();
  EXPECT_FALSE(bar_text("Отправка")) << bar_texts();
}

// A send whose outcome the run cannot tell is neither delivered nor retried: the bar tells it
// apart, so "с ошибкой" and the retry's count agree. Four recipients: sent, failed, may have
// gone, left out by the exclusion file.
TEST_F(RunFigures, ASendThatMayHaveGoneIsItsOwnFigure) {
  app().message = "Здравствуйте";
  for (int i = 0; i < 4; ++i) app().add_phone(phone(i));
  start();
  gui::app::BroadcastFinished finished;
  finished.records = {
      {phone(0), "", "10:00:00", true},
      {phone(1), "нет WhatsApp", "10:00:01", false},
      {phone(2), "нажатие «Отправить» не подтвердилось — сообщение могло уйти, повтор не делался", "10:00:02", false},
      {phone(3), "Исключён (в списке исключений)", "10:00:03", false}};
  ASSERT_TRUE(app().ui_tx.send(gui::app::UiMsg{std::move(finished)}));
  draw();
  draw();
  EXPECT_EQ(app().failed_phones, std::vector<std::string>{phone(1)});
  // Every figure in the row at every size, in fewer words where the row is short.
  const auto row_holds = [&](const std::vector<std::string>& forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const std::string& f) { return bar_text(f).has_value(); });
  };
  const auto messenger_forms =
      gui::ui::statusbar::messenger_done_texts({.delivered = 1, .failed = 1, .unconfirmed = 1});
  for (const ImVec2 window : {ImVec2(900, 640), ImVec2(1060, 820), ImVec2(1400, 820)}) {
    SCOPED_TRACE(window.x);
    ui().set_display_size(window);
    draw();
    draw();
    EXPECT_TRUE(row_holds(messenger_forms)) << bar_texts();
    EXPECT_TRUE(ui().has("Повторить неудачные · 1") || ui().has("Повторить · 1")) << bar_texts();
  }
  EXPECT_TRUE(bar_text("Готово · 1 доставлено · 1 с ошибкой · 1 не подтверждено")) << bar_texts();
  EXPECT_TRUE(ui().has("Повторить неудачные · 1")) << bar_texts();

  // The same on the e-mail bar: processed, and of them one letter the server never confirmed.
  campaign_to({core::EmailRecipient::plain("a@example.org"), core::EmailRecipient::plain("b@example.org"),
               core::EmailRecipient::plain("c@example.org")});
  fakes().engines->journal_lines = {"[1/3] a@example.org", "[2/3] b@example.org", "[3/3] c@example.org"};
  fakes().engines->email_result = std::vector<core::DeliveryRecord>{
      {"a@example.org", "", "10:00:00", true},
      {"b@example.org", "550 нет такого ящика", "10:00:01", false},
      {"c@example.org", "сервер не подтвердил приём — письмо могло уйти, повтор не делался (обрыв связи)", "10:00:02",
       false}};
  draw();
  ASSERT_TRUE(ui().click("Отправить"));
  fakes().threads->run();
  draw();
  draw();
  EXPECT_FALSE(app().email_running);
  EXPECT_EQ(app().failed_emails, std::vector<std::string>{"b@example.org"});
  EXPECT_TRUE(bar_text("Готово · 3 обработано · 1 с ошибкой · 1 не подтверждено")) << bar_texts();
  EXPECT_TRUE(ui().has("Повторить · 1")) << bar_texts();
  // The smallest form keeps the failed and the unconfirmed too.
  ui().set_display_size(ImVec2(900, 640));
  draw();
  draw();
  EXPECT_TRUE(row_holds(gui::ui::statusbar::email_done_texts(3, {.failed = 1, .unconfirmed = 1}))) << bar_texts();
}

// A letter the campaign skipped as a repeat of an address is a figure of the e-mail bar, as the
// messengers bar tells the recipients left out: hovering the column says how many, so the
// figures add up to the campaign's letters.
TEST_F(RunFigures, ARepeatSkippedInACampaignIsAFigureOfTheEmailBar) {
  campaign_to({core::EmailRecipient::plain("a@example.org"), core::EmailRecipient::plain("b@example.org"),
               core::EmailRecipient::plain("c@example.org"), core::EmailRecipient::plain("Anna <A@example.org>")});
  // Three letters go; the fourth is the first address again.
  fakes().engines->journal_lines = {"[1/4] a@example.org", "[2/4] b@example.org", "[3/4] c@example.org"};
  fakes().engines->email_result = std::vector<core::DeliveryRecord>{
      {"a@example.org", "", "10:00:00", true},
      {"b@example.org", "550 нет такого ящика", "10:00:01", false},
      {"c@example.org", "", "10:00:02", true},
      {"Anna <A@example.org>", std::string(core::kRepeatMark) + ": тот же адрес, что a@example.org", "10:00:03",
       false}};
  wide();
  ASSERT_TRUE(ui().click("Отправить"));
  fakes().threads->run();
  draw();
  draw();
  ASSERT_FALSE(app().email_running);
  const auto text = bar_text("Готово · 3 обработано · 1 с ошибкой");
  ASSERT_TRUE(text) << bar_texts();
  ui().hover_at(ImVec2(text->min.x + 10, text->min.y - 8));
  draw();
  draw();
  std::string tooltip;
  for (const DrawnText& t : ui().texts())
    if (t.layer.find("Tooltip") != std::string::npos) tooltip += t.text + "\n";
  EXPECT_NE(tooltip.find("Пропущено без отправки: 1 (повторы адресов)"), std::string::npos) << tooltip;
}

// The messengers bar shows the last messenger or Avito run: after an Avito run its figures, and
// still the retry of the messenger run before it, whose rest an Avito run does not send.
TEST_F(RunFigures, AnAvitoRunReplacesTheMessengerRunsFiguresButLeavesItsRetry) {
  app().message = "Здравствуйте";
  for (int i = 0; i < 3; ++i) app().add_phone(phone(i));
  start();
  finish(3, 1);
  draw();
  wide();
  ASSERT_TRUE(bar_text("Готово · 1 доставлено · 2 с ошибкой")) << bar_texts();
  ASSERT_TRUE(ui().has("Повторить неудачные · 2"));

  app().config.avito_warning_dismissed = true;
  app().section = Section::Websites;
  app().avito_url = "https://www.avito.ru/kazan/velosipedy";
  app().avito_message = "Добрый день! Ещё продаёте?";
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  draw();
  ASSERT_TRUE(app().running) << app().last_error.value_or("");
  EXPECT_EQ(app().failed_phones.size(), 2u) << "the Avito run took the messenger run's retry";
  gui::app::AvitoFinished finished;
  finished.records = {{"https://www.avito.ru/1", "https://www.avito.ru/user/1", "Отправлено", "10:00:00", true},
                      {"https://www.avito.ru/2", "https://www.avito.ru/user/2", "Пропущен — уже писали", "", false}};
  finished.keys = {"https://www.avito.ru/user/1"};
  report("[1/2] https://www.avito.ru/1");
  report("[2/2] https://www.avito.ru/2");
  ASSERT_TRUE(app().ui_tx.send(gui::app::UiMsg{std::move(finished)}));
  draw();
  app().section = Section::Messengers;
  draw();
  draw();
  EXPECT_FALSE(app().running);
  EXPECT_TRUE(bar_text("Готово · 1 доставлено")) << bar_texts();
  EXPECT_FALSE(bar_text("с ошибкой")) << bar_texts();
  EXPECT_TRUE(ui().has("Повторить неудачные · 2")) << bar_texts();
}

// A run stopped at its first recipient did not finish the others: the track fills the share
// it handled at every width, the messengers bar as the e-mail bar.
TEST_F(RunFigures, TheTrackOfAStoppedRunIsTheShareItHandled) {
  constexpr int kList = 12345;
  app().message = "Здравствуйте";
  std::vector<std::string> phones;
  for (int i = 0; i < kList; ++i) phones.push_back(phone(i));
  app().set_phones(phones);
  start();
  report("[1/12345] " + phone(0));
  report("Отказ " + phone(0) + ": нет WhatsApp");
  gui::app::BroadcastFinished finished;
  finished.records.push_back({phone(0), "нет WhatsApp", "10:00:00", false});
  for (int i = 1; i < kList; ++i)
    finished.records.push_back(
        {phone(i), std::string(core::kNotReachedMark) + ": рассылка остановлена", "10:00:01", false});
  ASSERT_TRUE(app().ui_tx.send(gui::app::UiMsg{std::move(finished)}));
  draw();
  ASSERT_FALSE(app().running);
  for (const ImVec2 window : {ImVec2(900, 640), ImVec2(1060, 820), ImVec2(1700, 820)}) {
    SCOPED_TRACE(window.x);
    ui().set_display_size(window);
    draw();
    draw();
    EXPECT_GE(filled_share(), 0.0f) << "the track is drawn: " << ui().all_text();
    EXPECT_LT(filled_share(), 0.01f) << "1 of 12345 handled";
  }

  // The e-mail bar: two letters of six handled, four not reached, fill a third.
  core::EmailRecipients list;
  for (int i = 0; i < 6; ++i) list.push_back(core::EmailRecipient::plain("a" + std::to_string(i) + "@example.org"));
  campaign_to(list);
  fakes().engines->journal_lines = {"[1/6] a0@example.org", "[2/6] a1@example.org"};
  std::vector<core::DeliveryRecord> letters = {{"a0@example.org", "", "10:00:00", true},
                                               {"a1@example.org", "550 нет такого ящика", "10:00:01", false}};
  for (int i = 2; i < 6; ++i)
    letters.push_back({"a" + std::to_string(i) + "@example.org",
                       std::string(core::kNotReachedMark) + ": рассылка остановлена", "10:00:02", false});
  fakes().engines->email_result = letters;
  ui().set_display_size(ImVec2(1060, 820));
  draw();
  ASSERT_TRUE(ui().click("Отправить"));
  fakes().threads->run();
  draw();
  draw();
  ASSERT_FALSE(app().email_running);
  EXPECT_NEAR(filled_share(), 1.0f / 3, 0.02f) << bar_texts();
}

// An Avito run does not know how many listings it will find: until its first "[n/m]" line the
// messengers bar shows it going without a count.
TEST_F(RunFigures, AnAvitoRunGoingShowsNoCountOfNought) {
  app().config.avito_warning_dismissed = true;
  app().section = Section::Websites;
  app().avito_url = "https://www.avito.ru/kazan/velosipedy";
  app().avito_message = "Добрый день! Ещё продаёте?";
  draw();
  ASSERT_TRUE(ui().click("Старт рассылки"));
  draw();
  ASSERT_TRUE(app().running) << app().last_error.value_or("");
  app().section = Section::Messengers;
  draw();
  EXPECT_TRUE(bar_text("Отправка…")) << bar_texts();
  EXPECT_FALSE(bar_text("из 0")) << bar_texts();
  report("[1/3] https://www.avito.ru/1");
  draw();
  EXPECT_TRUE(bar_text("Отправка 1 из 3…")) << bar_texts();
}

// A check sends nothing, so it starts without a message.
TEST_F(RunFigures, CheckOnlyStartsWithABlankMessage) {
  app().check_only = true;
  app().message = "  ";
  app().add_phone(phone(1));
  start();
  EXPECT_FALSE(app().last_error);
  fakes().threads->run();
  ASSERT_EQ(fakes().engines->broadcasts.size(), 1u);
  EXPECT_TRUE(fakes().engines->broadcasts[0].check_only);
  ASSERT_EQ(fakes().engines->broadcasts[0].items.size(), 1u);
}

}  // namespace
}  // namespace ostrel::test
