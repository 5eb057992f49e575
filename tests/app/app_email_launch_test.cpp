// The e-mail side of the state headless: the account from the settings, the campaign
// launcher's checks, letters and parameters, its worker, the retry of failed addresses, the
// SMTP test letter, and one campaign and one test letter through a real SMTP server.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

#include "app/random_maker.h"
#include "app/run_workers.h"
#include "app/thread_spawner.h"
#include "app/worker_sinks.h"
#include "app_files/history.h"
#include "core/channel.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/overloaded.h"
#include "core/time_format.h"
#include "core/work_line.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/app/named_controls.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/scripted_random.h"
#include "support/servers/smtp_server.h"
#include "ui/rules/run_controls.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::EmailRecipient;
using R = RecipientStatus;

// The first journal line of every campaign start, and the only one right after it.
constexpr const char* kStartLine = "▶ Запуск email-рассылки…";
// The campaign launcher's message for an incomplete account; the SMTP test uses its own,
// kTestAccountMissing.
constexpr const char* kAccountMissing = "Заполните настройки SMTP (сервер, логин, отправитель).";
constexpr const char* kTestAccountMissing = "Заполните сервер, логин и адрес отправителя.";
// What a worker reports when the thread spawner refuses; the expected text follows the system's
// error wording.
constexpr const char* kNoThread = "не удалось создать поток: Resource temporarily unavailable";
constexpr const char* kTestSubject = "Velisto — проверка SMTP";
constexpr const char* kTestBody =
    "<p>Это тестовое письмо из <b>Velisto</b>. Если вы его получили — SMTP настроен верно. 🚀</p>";
// Day, month, year, hour and minute with a trailing underscore. A later start within the same
// minute adds its ordinal: the second start gives "14_06_2025_10_30_2_".
constexpr const char* kStamp = "14_06_2025_10_30_";  // the fake clock's launch minute

// Puts every SMTP field into one tuple, so two accounts compare in a single EXPECT_EQ that prints
// every field on a mismatch.
auto account_fields(const email_send::SmtpConfig& c) {
  return std::make_tuple(c.host, c.encryption, c.username, c.password, c.from_email, c.from_name, c.reply_to, c.port);
}

// Gives "?" for a value outside the four named statuses.
const char* status_name(R s) {
  switch (s) {
    case R::Pending:
      return "Pending";
    case R::InProgress:
      return "InProgress";
    case R::Sent:
      return "Sent";
    case R::Failed:
      return "Failed";
  }
  return "?";
}

// One line per message, so a whole exchange compares as a list.
std::string describe(const EmailMsg& msg) {
  // Visits the variant with one lambda per message kind. A Finished message gives its record count
  // and its error if it has one, for example "finished 0 records, error Connection refused"; a
  // test result gives "test ok" or the failure text.
  return std::visit(
      core::Overloaded{
          [](const EmailMsg::Status& s) { return fmt::format("status {} {}", s.index, status_name(s.status)); },
          [](const EmailMsg::Log& l) { return "log " + l.text; },
          [](const EmailMsg::Finished& f) {
            return f.error ? fmt::format("finished {} records, error {}", f.records.size(), *f.error)
                           : fmt::format("finished {} records", f.records.size());
          },
          [](const EmailMsg::SmtpTestResult& r) {
            return r.outcome.ok() ? std::string("test ok") : "test failed " + *r.outcome.error;
          },
      },
      msg.value);
}

// Keeps the order of the messages, so an exchange is checked together with its order.
std::vector<std::string> describe(const std::vector<EmailMsg>& msgs) {
  std::vector<std::string> out;
  for (const EmailMsg& m : msgs) out.push_back(describe(m));
  return out;
}

// Pumps until `done` holds, or gives up after a generous deadline.
bool pump_until(OstrelApp& app, const UiContext& ui, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    app.pump(ui);
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Fixture with a scripted random source, a ready letter and two plain recipients. Tests with
// several cases call SetUp again to get a fresh state for each case.
class EmailLaunch : public test::AppTest {
 protected:
  void SetUp() override {
    // Must be set before build_app, so the state created there draws its variants from this
    // scripted source.
    fakes_.random = random_;
    build_app();
    ready_email_letter();
    app_->set_emails({EmailRecipient::plain("anna@example.com"), EmailRecipient::plain("boris@example.com")});
  }
  void start() { app_->start_email_campaign(fakes_.ui); }
  // The campaign's letters as the engine got them.
  const std::vector<email_send::EmailItem>& letters() {
    fakes_.threads->run();
    EXPECT_EQ(fakes_.engines->campaigns.size(), 1u);
    static const std::vector<email_send::EmailItem> none;
    return fakes_.engines->campaigns.empty() ? none : fakes_.engines->campaigns.back().items;
  }
  // Runs the recorded workers and takes what they sent, before the state sees it.
  std::vector<EmailMsg> run_workers() {
    fakes_.threads->run();
    return app_->email_rx.drain();
  }
  // Sends the messages back in order and pumps once; the tests expect that single pump to handle
  // all of them.
  void deliver(std::vector<EmailMsg> msgs) {
    for (EmailMsg& m : msgs) app_->email_tx.send(std::move(m));
    app_->pump(fakes_.ui);
  }

  std::shared_ptr<test::ScriptedRandom> random_ = std::make_shared<test::ScriptedRandom>();
};

// --- The account ---

TEST_F(EmailLaunch, AccountFromTheSettings) {
  // Blanks around the values include a tab, a no-break space, an ideographic space and a newline;
  // the expected account trims these from every field except encryption and password.
  auto& c = app_->config;
  c.smtp_host = " \tsmtp.example.com\u00a0";
  c.smtp_encryption = " ssl ";
  c.smtp_username = "  user@example.com\n";
  c.smtp_password = "  pa ss  ";
  c.smtp_from_email = "\u3000sender@example.com ";
  c.smtp_from_name = "  Велисто  ";
  c.smtp_reply_to = " reply@example.com\t";
  c.smtp_port = 465;
  const email_send::SmtpConfig got = app_->smtp_config();
  EXPECT_EQ(account_fields(got),
            std::make_tuple(std::string("smtp.example.com"), std::string(" ssl "), std::string("user@example.com"),
                            std::string("  pa ss  "), std::string("sender@example.com"), std::string("Велисто"),
                            std::string("reply@example.com"), uint16_t{465}));
  // Reading the account changes nothing.
  EXPECT_EQ(c.smtp_host, " \tsmtp.example.com\u00a0");
}

// The account counts as complete only when host, login and sender each hold something other than
// blanks; a no-break space counts as a blank.
TEST_F(EmailLaunch, TheAccountIsCompleteWithHostLoginAndSender) {
  struct Case {
    const char* host;
    const char* user;
    const char* from;
    bool ready;
  };
  const Case cases[] = {
      {"smtp.example.com", "user", "sender@example.com", true},
      {"smtp.example.com", "user", "", false},
      {"smtp.example.com", "user", " \u00a0 ", false},
      {"smtp.example.com", "", "sender@example.com", false},
      {"", "user", "sender@example.com", false},
      {"\t", "user", "sender@example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("host '{}' user '{}' from '{}'", c.host, c.user, c.from));
    app_->config.smtp_host = c.host;
    app_->config.smtp_username = c.user;
    app_->config.smtp_from_email = c.from;
    // A password is not needed for the account to count as complete.
    app_->config.smtp_password.clear();
    EXPECT_EQ(app_->smtp_config().is_ready(), c.ready);
  }
}

// --- Starting a campaign ---

// What a refused start must leave as it was.
struct EmailRunState {
  core::EmailRecipients emails;
  std::vector<R> statuses;
  bool running, stop, pause, show_journal;
  uint64_t done, total;
  std::vector<std::string> journal, failed;
  size_t jobs;
  bool operator==(const EmailRunState&) const = default;
};

// Reads the atomic flags through load(), and records the number of thread jobs, so a start that
// queued a worker would also differ.
EmailRunState run_state(const OstrelApp& app, const test::AppFakes& fakes) {
  return {app.emails,
          app.email_status,
          app.email_running,
          app.email_stop_flag->load(),
          app.email_pause_flag->load(),
          app.show_journal,
          app.email_progress_done,
          app.email_progress_total,
          app.journal,
          app.failed_emails,
          fakes.threads->jobs.size()};
}

// The first case breaks the account, the subject, the body and the address list at once and
// expects only the account message. This fixes the order of the checks: account, subject, body,
// addresses. Only account refusals open the SMTP settings.
TEST_F(EmailLaunch, RefusalsInOrder) {
  struct Case {
    const char* name;
    std::function<void(OstrelApp&)> arrange;
    const char* error;
    bool opens_smtp_settings;
  };
  const Case cases[] = {
      {"host and login but no sender, nothing else either",
       [](OstrelApp& a) {
         a.config.smtp_from_email = "";
         a.email_subject = " ";
         a.email_html = "";
         a.clear_emails();
       },
       kAccountMissing, true},
      {"a sender of blanks only", [](OstrelApp& a) { a.config.smtp_from_email = " \t "; }, kAccountMissing, true},
      {"no login", [](OstrelApp& a) { a.config.smtp_username = ""; }, kAccountMissing, true},
      {"a subject of blanks even with an empty body",
       [](OstrelApp& a) {
         a.email_subject = " \u00a0\t";
         a.email_html = "";
       },
       "Введите тему письма.", false},
      {"a body of blanks", [](OstrelApp& a) { a.email_html = "\n  \t"; }, "Введите текст письма.", false},
      {"no addresses", [](OstrelApp& a) { a.clear_emails(); }, "Добавьте адресатов или импортируйте список.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the state, so one case's arrangement does not carry into the next.
    SetUp();
    c.arrange(*app_);
    // Stale state from an earlier run is set in every field, to show that a refusal neither resets
    // nor clears any of it.
    app_->email_status.assign(app_->emails.size(), R::Failed);
    app_->email_stop_flag->store(true);
    app_->email_pause_flag->store(true);
    app_->email_progress_done = 2;
    app_->email_progress_total = 5;
    app_->journal = {"строка прежнего запуска"};
    app_->failed_emails = {"old@example.com"};
    app_->last_error = "прежняя ошибка";
    const EmailRunState before = run_state(*app_, fakes_);
    const int repaints = fakes_.repaints->now;

    start();
    EXPECT_EQ(app_->last_error, c.error);
    EXPECT_EQ(app_->show_smtp_settings, c.opens_smtp_settings);
    EXPECT_EQ(run_state(*app_, fakes_), before);
    // A refusal also requests no repaint, sends no message and makes no engine call, even after
    // the recorded jobs are run.
    EXPECT_EQ(fakes_.repaints->now, repaints);
    fakes_.threads->run();
    EXPECT_TRUE(fakes_.engines->calls.empty());
    EXPECT_FALSE(app_->email_rx.try_recv());
  }
}

// Placeholders match the column names regardless of letter case, so {{Имя}} takes "имя". A column
// value may itself hold variants, which are resolved after filling. For the first letter, draw 1
// gives "Здравствуйте", draw 0 gives "Анна" in the subject, and draw 1 gives "Аня" in the body.
// The second letter's subject takes draw 0, "Привет".
TEST_F(EmailLaunch, PlaceholdersAreFilledBeforeVariantsAreResolved) {
  app_->email_subject = "{Привет|Здравствуйте}, {{Имя}}";
  app_->email_html = "<p>{{имя}} из {{город}} ({{email}})</p>";
  app_->set_emails({EmailRecipient{"anna@example.com", {{"имя", "{Анна|Аня}"}, {"город", "Москва"}}},
                    EmailRecipient{"Boris@Example.com", {{"имя", "Борис"}}}});
  // One source for the whole launch: subject then body of the first letter, then the second.
  *random_ = test::ScriptedRandom({1, 0, 1, 0});
  start();
  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  const auto& items = letters();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].to, "anna@example.com");
  EXPECT_EQ(items[0].subject, "Здравствуйте, Анна");
  EXPECT_EQ(items[0].html, "<p>Аня из Москва (anna@example.com)</p>");
  EXPECT_EQ(items[1].to, "Boris@Example.com");
  EXPECT_EQ(items[1].subject, "Привет, Борис");
  // The column the second recipient lacks is removed.
  EXPECT_EQ(items[1].html, "<p>Борис из  (Boris@Example.com)</p>");
  // Each of the four draws was asked for a choice among 2; the second body has no variants, so it
  // draws nothing.
  EXPECT_EQ(random_->asked, (std::vector<uint64_t>{2, 2, 2, 2}));
  for (const email_send::EmailItem& item : items) EXPECT_EQ(item.pause_secs, 0u);
  // The texts typed in stay as they are.
  EXPECT_EQ(app_->email_subject, "{Привет|Здравствуйте}, {{Имя}}");
}

TEST_F(EmailLaunch, EachLaunchDrawsFromAFreshSource) {
  int made = 0;
  auto services = fakes_.services();
  // Counts calls to make_random. Each source holds the single value 1, so the first draw of a
  // launch picks the second variant and every later draw picks the first.
  services.make_random = std::make_shared<RandomMaker>([&made]() -> std::unique_ptr<core::RandomSource> {
    ++made;
    return std::make_unique<test::ScriptedRandom>(std::vector<uint64_t>{1});
  });
  auto app = OstrelApp::create(services);
  // Copies the fixture's complete account, so the launch is not refused.
  app->config = app_->config;
  app->email_subject = "{a|b}";
  app->email_html = "<p>{x|y}</p>";
  app->set_emails({EmailRecipient::plain("anna@example.com"), EmailRecipient::plain("boris@example.com")});
  app->start_email_campaign(fakes_.ui);
  app->start_email_campaign(fakes_.ui);
  // One source is made per launch, so both campaigns get the same letters from the same script.
  EXPECT_EQ(made, 2);
  fakes_.threads->run();
  ASSERT_EQ(fakes_.engines->campaigns.size(), 2u);
  for (const auto& campaign : fakes_.engines->campaigns) {
    // The one scripted draw goes to the first subject; every later one is 0.
    EXPECT_EQ(campaign.items[0].subject, "b");
    EXPECT_EQ(campaign.items[0].html, "<p>x</p>");
    EXPECT_EQ(campaign.items[1].subject, "a");
  }
}

TEST_F(EmailLaunch, ParametersFromTheSettings) {
  struct Case {
    const char* name;
    bool unsubscribe_on;
    const char* unsubscribe_text;
    std::optional<std::string> unsubscribe;
    std::optional<std::string> counter_day;  // none: no counter file; "today": the state's clock's day
    uint32_t counter;
    uint32_t sent_today;
  };
  // Unsubscribe text is trimmed and passed on only when it is switched on and not blank.
  // sent_today counts only a counter file dated with the state clock's day, so a count dated
  // 2001-01-01 gives 0.
  const Case cases[] = {
      {"unsubscribe on, text trimmed", true, "  mailto:unsub@example.com \t", "mailto:unsub@example.com", "today", 7,
       7},
      {"unsubscribe on, text of blanks", true, " \u00a0 ", std::nullopt, std::nullopt, 0, 0},
      {"unsubscribe off, text given", false, "https://example.com/unsub", std::nullopt, "2001-01-01", 9, 0},
      {"unsubscribe on, no text", true, "", std::nullopt, "today", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh engines for each case, so campaigns[0] and stamps hold only this case's launch; the
    // counter file is removed so a case without one starts with none.
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fs::remove(data() / "daily_email.toml");
    SetUp();
    auto& cfg = app_->config;
    cfg.email_unsubscribe = c.unsubscribe_on;
    cfg.email_unsubscribe_text = c.unsubscribe_text;
    cfg.email_pause_min = 3;
    // The largest uint32_t value, expected back unchanged in the parameters.
    cfg.email_pause_max = 4294967295u;  // widened without loss
    cfg.email_batch_size = 25;
    cfg.email_batch_pause_secs = 120;
    cfg.email_daily_limit = 300;
    cfg.window_enabled = true;
    cfg.window_from = 10;
    cfg.window_to = 18;
    cfg.smtp_from_name = " Велисто ";
    if (c.counter_day) {
      const fs::path counter = data() / "daily_email.toml";
      // Writes the counter with the day the state's own clock gives, so it counts as today's.
      if (*c.counter_day == "today")
        (void)core::DailyCounter::add(counter, c.counter, core::date_text(fakes_.clock->now()));
      else
        (void)core::DailyCounter::add(counter, c.counter, *c.counter_day);
    }
    app_->email_attachments = {dir_.write("прайс.pdf", "%PDF"), dir_.write("фото 1.jpg", "jpg")};
    const email_send::SmtpConfig account = app_->smtp_config();

    start();
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    // The attachments are copied, not moved.
    EXPECT_EQ(app_->email_attachments.size(), 2u);
    fakes_.threads->run();
    ASSERT_EQ(fakes_.engines->campaigns.size(), 1u);
    const email_send::EmailParams& p = fakes_.engines->campaigns[0];
    // The campaign receives the same account that smtp_config() gives.
    EXPECT_EQ(account_fields(p.smtp), account_fields(account));
    EXPECT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.attachments, app_->email_attachments);
    EXPECT_EQ(p.unsubscribe, c.unsubscribe);
    EXPECT_EQ(p.pause_min_secs, 3u);
    EXPECT_EQ(p.pause_max_secs, 4294967295u);
    EXPECT_EQ(p.batch_pause_secs, 120u);
    EXPECT_EQ(p.batch_size, 25u);
    EXPECT_EQ(p.daily_limit, 300u);
    EXPECT_EQ(p.sent_today, c.sent_today);
    // The send window is the messengers' one.
    EXPECT_TRUE(p.window_enabled);
    EXPECT_EQ(p.window_from, 10u);
    EXPECT_EQ(p.window_to, 18u);
    // Pauses are drawn at random although no letter has a pause of its own.
    EXPECT_TRUE(p.random_pause);
    for (const email_send::EmailItem& item : p.items) EXPECT_EQ(item.pause_secs, 0u);
    // The clock's minute; a later start in the same minute names its files apart.
    const size_t start_in_minute = static_cast<size_t>(&c - cases);
    EXPECT_EQ(fakes_.engines->stamps,
              std::vector<std::string>{start_in_minute == 0 ? std::string(kStamp)
                                                            : kStamp + std::to_string(start_in_minute + 1) + "_"});
  }
}

TEST_F(EmailLaunch, AStartResetsTheRunState) {
  // A third recipient is added, so the total and statuses below cover three addresses.
  app_->add_email("olga@example.com");
  app_->email_status = {R::Sent, R::Failed, R::Pending};
  app_->email_stop_flag->store(true);
  app_->email_pause_flag->store(true);
  app_->email_progress_done = 2;
  app_->email_progress_total = 9;
  app_->last_error = "прежняя ошибка";
  // A messenger run in progress shares the journal: it is emptied all the same.
  app_->running = true;
  app_->journal = {"строка рассылки", "ещё строка"};
  app_->show_journal = false;
  app_->failed_emails = {"old@example.com"};
  const int repaints = fakes_.repaints->now;

  start();
  EXPECT_FALSE(app_->last_error);
  // The start marks every address InProgress and resets progress to 0 of 3, but it keeps
  // failed_emails until the campaign ends.
  EXPECT_EQ(app_->email_status, (std::vector<R>{R::InProgress, R::InProgress, R::InProgress}));
  EXPECT_TRUE(app_->email_running);
  EXPECT_FALSE(app_->email_stop_flag->load());
  EXPECT_FALSE(app_->email_pause_flag->load());
  EXPECT_EQ(app_->email_progress_done, 0u);
  EXPECT_EQ(app_->email_progress_total, 3u);
  EXPECT_EQ(app_->journal, std::vector<std::string>{kStartLine});
  EXPECT_TRUE(app_->show_journal);
  EXPECT_TRUE(app_->running);
  EXPECT_FALSE(app_->show_smtp_settings);
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"old@example.com"});
  // Exactly one worker job is queued, with one repaint for the whole start.
  EXPECT_EQ(fakes_.threads->jobs.size(), 1u);
  EXPECT_EQ(fakes_.repaints->now, repaints + 1);
  // Nothing runs before the thread does.
  EXPECT_TRUE(fakes_.engines->calls.empty());
  // The messenger run goes on writing into the emptied journal.
  app_->ui_tx.send(UiMsg{UiMsg::Log{"строка рассылки после запуска"}});
  app_->pump(fakes_.ui);
  EXPECT_EQ(app_->journal, (std::vector<std::string>{kStartLine, "строка рассылки после запуска"}));

  // The worker owns the stop flag the state holds.
  app_->email_stop_flag->store(true);
  fakes_.threads->run();
  EXPECT_EQ(fakes_.engines->calls, std::vector<std::string>{"email"});
  EXPECT_EQ(fakes_.engines->stamps, std::vector<std::string>{kStamp});
}

// --- The campaign worker ---

TEST_F(EmailLaunch, TheWorkerEndsWithOneFinishedInEveryPath) {
  // The second record is a failed delivery; its failure is not expected to change the statuses,
  // which follow the Status messages.
  const std::vector<core::DeliveryRecord> records = {{"anna@example.com", "", "10:31:00", true},
                                                     {"boris@example.com", "550 нет ящика", "10:31:05", false}};
  struct Case {
    const char* name;
    std::function<void(test::AppFakes&)> arrange;
    std::vector<std::string> messages;
    std::optional<std::string> error;
    std::vector<R> statuses;
    // For example, the records case expects 4: one from the launcher, one per status event and one
    // at the end.
    int repaints;  // the launcher's, then one per event, then the final one
  };
  // Four paths: the engine returns records, returns an error, throws, or no thread can be made.
  // Each ends in exactly one Finished message. On every failure path the statuses return from
  // InProgress to Pending, and the Finished message's error becomes the last error.
  const Case cases[] = {
      {"records",
       [&](test::AppFakes& f) {
         f.engines->journal_lines = {"[1/2] anna@example.com", "✓ Отправлено anna@example.com"};
         f.engines->email_result = records;
       },
       {"status 0 Sent", "log [1/2] anna@example.com", "status 1 Sent", "log ✓ Отправлено anna@example.com",
        "finished 2 records"},
       std::nullopt,
       {R::Sent, R::Sent},
       4},
      {"engine error",
       [](test::AppFakes& f) {
         f.engines->email_result = core::make_error("Connection refused").context("SMTP: соединение не установлено");
       },
       {"finished 0 records, error SMTP: соединение не установлено"},
       "SMTP: соединение не установлено",
       {R::Pending, R::Pending},
       2},
      {"engine throws",
       [](test::AppFakes& f) { f.engines->throw_in_engine = true; },
       {"finished 0 records, error Внутренняя ошибка: сбой движка"},
       "Внутренняя ошибка: сбой движка",
       {R::Pending, R::Pending},
       2},
      {"no thread",
       [](test::AppFakes& f) { f.threads->refuse = true; },
       {std::string("finished 0 records, error ") + kNoThread},
       kNoThread,
       {R::Pending, R::Pending},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh fakes are set up and arranged before SetUp, so the state built there uses them and
    // earlier cases leave no jobs or campaigns behind.
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fakes_.threads = std::make_shared<test::RecordedThreads>();
    // Counts from zero, so c.repaints counts only this case's repaints.
    fakes_.repaints->now = 0;
    c.arrange(fakes_);
    SetUp();
    app_->config.notify_on_finish = false;
    start();
    EXPECT_TRUE(app_->email_running);
    auto msgs = run_workers();
    EXPECT_EQ(describe(msgs), c.messages);
    EXPECT_EQ(fakes_.repaints->now, c.repaints);
    deliver(std::move(msgs));
    EXPECT_FALSE(app_->email_running);
    EXPECT_EQ(app_->last_error, c.error);
    EXPECT_EQ(app_->email_status, c.statuses);
    // The start line stays first in the journal after delivery.
    EXPECT_EQ(app_->journal.front(), kStartLine);
  }
}

// A sink call without a status sends only the log line. A call with a status sends the Status
// message before its line. Each call requests one repaint, 4 for the first four calls.
TEST(EmailEventSink, AStatusGoesBeforeItsLineAndAGoneUiIsIgnored) {
  auto repaints = std::make_shared<test::CountingRepaints>();
  auto [tx, rx] = core::make_channel<EmailMsg>();
  const email_send::EmailEventSink sink = make_email_event_sink(tx, UiContext(repaints));
  sink("Соединение с SMTP установлено.", std::nullopt);
  sink("[1/3] a@example.com", email_send::EmailStatusEvent{0, email_send::kEmailInProgress});
  sink("✓ Отправлено a@example.com", email_send::EmailStatusEvent{0, email_send::kEmailSent});
  sink("✗ Отказ b@example.com — 550", email_send::EmailStatusEvent{1, email_send::kEmailFailed});
  EXPECT_EQ(describe(rx.drain()),
            (std::vector<std::string>{"log Соединение с SMTP установлено.", "status 0 InProgress",
                                      "log [1/3] a@example.com", "status 0 Sent", "log ✓ Отправлено a@example.com",
                                      "status 1 Failed", "log ✗ Отказ b@example.com — 550"}));
  EXPECT_EQ(repaints->now, 4);
  { auto gone = std::move(rx); }
  // A call after the receiver is gone does not fail and still requests a repaint, which brings the
  // count to 5.
  sink("после закрытия окна", email_send::EmailStatusEvent{2, email_send::kEmailSent});
  EXPECT_EQ(repaints->now, 5);
}

// --- Retrying the failed addresses ---

TEST_F(EmailLaunch, RetryWithNothingFailedDoesNothing) {
  // With no failed addresses the retry starts nothing, changes no state and requests no repaint.
  app_->last_error = "прежняя ошибка";
  app_->journal = {"строка"};
  const EmailRunState before = run_state(*app_, fakes_);
  app_->retry_email_failed(fakes_.ui);
  EXPECT_EQ(run_state(*app_, fakes_), before);
  EXPECT_EQ(app_->last_error, "прежняя ошибка");
  EXPECT_EQ(fakes_.repaints->now, 0);
}

// The failed list is matched against the current list regardless of letter case, to keep each
// address's columns. The first spelling is kept, a repeat is dropped, and an address no longer
// listed comes back as a plain recipient. The retry list then replaces the recipients.
TEST_F(EmailLaunch, RetryKeepsTheColumnsOfTheFailedAddresses) {
  app_->email_subject = "Привет, {{имя}}";
  app_->email_html = "<p>{{компания}}: {{email}}</p>";
  app_->set_emails({EmailRecipient{"anna@example.com", {{"имя", "Анна"}}},
                    EmailRecipient{"boris@example.com", {{"имя", "Борис"}, {"компания", "Ромашка"}}}});
  // As the last campaign reported them: one listed in another letter case, one no longer
  // listed, one repeated.
  app_->failed_emails = {"Boris@Example.com", "gone@example.com", "boris@example.com"};
  app_->email_progress_done = 2;
  app_->retry_email_failed(fakes_.ui);

  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  EXPECT_EQ(app_->emails,
            (core::EmailRecipients{EmailRecipient{"Boris@Example.com", {{"имя", "Борис"}, {"компания", "Ромашка"}}},
                                   EmailRecipient::plain("gone@example.com")}));
  EXPECT_EQ(app_->email_status, (std::vector<R>{R::InProgress, R::InProgress}));
  EXPECT_EQ(app_->email_progress_done, 0u);
  EXPECT_EQ(app_->email_progress_total, 2u);
  EXPECT_TRUE(app_->email_running);
  EXPECT_EQ(app_->journal, std::vector<std::string>{kStartLine});
  // The end of the new campaign replaces the list, not its start.
  EXPECT_EQ(app_->failed_emails,
            (std::vector<std::string>{"Boris@Example.com", "gone@example.com", "boris@example.com"}));
  const auto& items = letters();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].subject, "Привет, Борис");
  EXPECT_EQ(items[0].html, "<p>Ромашка: Boris@Example.com</p>");
  // The address without columns gets empty text where each placeholder was.
  EXPECT_EQ(items[1].subject, "Привет, ");
  EXPECT_EQ(items[1].html, "<p>: gone@example.com</p>");
}

// A refused retry has already replaced the recipients with the failed list, yet the list itself
// stays, so the retry can be tried again once the account is fixed.
TEST_F(EmailLaunch, ARetryThatCannotStartLeavesTheFailedListInPlace) {
  app_->failed_emails = {"boris@example.com"};
  app_->config.smtp_host = "";
  app_->retry_email_failed(fakes_.ui);
  EXPECT_EQ(app_->last_error, kAccountMissing);
  EXPECT_TRUE(app_->show_smtp_settings);
  EXPECT_EQ(app_->emails, core::EmailRecipients{EmailRecipient::plain("boris@example.com")});
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"boris@example.com"});
  EXPECT_FALSE(app_->email_running);
  EXPECT_TRUE(fakes_.threads->jobs.empty());
}

// --- The SMTP test letter ---

TEST_F(EmailLaunch, AnIncompleteAccountIsReportedInTheTestResult) {
  struct Case {
    const char* name;
    std::function<void(core::AppConfig&)> arrange;
  };
  const Case cases[] = {
      {"no sender", [](core::AppConfig& c) { c.smtp_from_email = ""; }},
      {"a sender of blanks", [](core::AppConfig& c) { c.smtp_from_email = "  "; }},
      {"no login", [](core::AppConfig& c) { c.smtp_username = ""; }},
      {"no host", [](core::AppConfig& c) { c.smtp_host = "\t"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange(app_->config);
    app_->smtp_test_address = "me@example.org";
    app_->last_error = "прежняя ошибка";
    app_->journal = {"строка"};
    app_->start_smtp_test(fakes_.ui);
    EXPECT_EQ(app_->smtp_test_result, Outcome::failure(kTestAccountMissing));
    EXPECT_FALSE(app_->smtp_test_running);
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_EQ(app_->last_error, "прежняя ошибка");
    EXPECT_EQ(app_->journal, std::vector<std::string>{"строка"});
    EXPECT_FALSE(app_->show_smtp_settings);
  }
}

// The test letter goes to the trimmed test address, or to the trimmed sender when the address is
// blank. Starting the test clears the previous result and requests one repaint.
TEST_F(EmailLaunch, TheTestLetterGoesToTheTestAddressOrTheSender) {
  struct Case {
    const char* test_address;
    const char* to;
  };
  const Case cases[] = {
      {"  me@example.org\t", "me@example.org"},
      {"", "sender@example.com"},
      {" \u00a0 ", "sender@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test_address);
    SetUp();
    app_->config.smtp_from_email = " sender@example.com ";
    app_->smtp_test_address = c.test_address;
    app_->smtp_test_result = Outcome::failure("прежний результат");
    app_->last_error = "прежняя ошибка";
    app_->journal = {"строка"};
    const int repaints = fakes_.repaints->now;
    app_->start_smtp_test(fakes_.ui);
    EXPECT_TRUE(app_->smtp_test_running);
    EXPECT_FALSE(app_->smtp_test_result);
    EXPECT_EQ(fakes_.repaints->now, repaints + 1);
    fakes_.threads->run();
    ASSERT_EQ(fakes_.engines->tests.size(), 1u);
    const auto& sent = fakes_.engines->tests[0];
    EXPECT_EQ(sent.to, c.to);
    EXPECT_EQ(sent.subject, kTestSubject);
    EXPECT_EQ(sent.html, kTestBody);
    EXPECT_EQ(account_fields(sent.account), account_fields(app_->smtp_config()));
    // No campaign state, no journal, no last error.
    EXPECT_EQ(app_->last_error, "прежняя ошибка");
    EXPECT_EQ(app_->journal, std::vector<std::string>{"строка"});
    EXPECT_FALSE(app_->email_running);
    EXPECT_FALSE(app_->show_journal);
    fakes_.engines->tests.clear();
  }
}

// Every path, including a throwing engine and a refused thread, ends in a single test-result
// message that becomes smtp_test_result; the last error and the journal are untouched.
TEST_F(EmailLaunch, TheTestWorkerSendsOneResult) {
  struct Case {
    const char* name;
    std::function<void(test::AppFakes&)> arrange;
    std::vector<std::string> messages;
    Outcome outcome;
  };
  const Case cases[] = {
      {"sent", [](test::AppFakes&) {}, {"test ok"}, Outcome::success()},
      {"refused",
       [](test::AppFakes& f) {
         f.engines->test_result =
             core::make_error("550 5.1.1").context("RCPT failed: 550 (550 5.1.1 Mailbox unavailable)");
       },
       {"test failed RCPT failed: 550 (550 5.1.1 Mailbox unavailable)"},
       Outcome::failure("RCPT failed: 550 (550 5.1.1 Mailbox unavailable)")},
      {"engine throws",
       [](test::AppFakes& f) { f.engines->throw_in_engine = true; },
       {"test failed Внутренняя ошибка: сбой движка"},
       Outcome::failure("Внутренняя ошибка: сбой движка")},
      {"no thread",
       [](test::AppFakes& f) { f.threads->refuse = true; },
       {std::string("test failed ") + kNoThread},
       Outcome::failure(kNoThread)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fakes_.threads = std::make_shared<test::RecordedThreads>();
    c.arrange(fakes_);
    SetUp();
    app_->last_error = "прежняя ошибка";
    app_->journal = {"строка"};
    app_->start_smtp_test(fakes_.ui);
    auto msgs = run_workers();
    EXPECT_EQ(describe(msgs), c.messages);
    deliver(std::move(msgs));
    EXPECT_FALSE(app_->smtp_test_running);
    EXPECT_EQ(app_->smtp_test_result, c.outcome);
    EXPECT_EQ(app_->last_error, "прежняя ошибка");
    EXPECT_EQ(app_->journal, std::vector<std::string>{"строка"});
    EXPECT_FALSE(app_->email_running);
  }
}

// Both workers are queued at once. The campaign's job runs first and, with no result scripted,
// finishes with 0 records; then the test result arrives.
TEST_F(EmailLaunch, ATestRunsBesideACampaign) {
  start();
  app_->start_smtp_test(fakes_.ui);
  EXPECT_TRUE(app_->email_running);
  EXPECT_TRUE(app_->smtp_test_running);
  auto msgs = run_workers();
  EXPECT_EQ(describe(msgs), (std::vector<std::string>{"finished 0 records", "test ok"}));
  deliver(std::move(msgs));
  EXPECT_FALSE(app_->email_running);
  EXPECT_FALSE(app_->smtp_test_running);
  EXPECT_EQ(app_->smtp_test_result, Outcome::success());
}

// --- Through the product engines and a real SMTP server ---

// The state with real threads and the product engines.
struct RealRun {
  // The settings are written to disk before the state is created from them, and the scripted
  // random source is put into the fakes before services() reads them. Real threads and the product
  // engines replace the fakes.
  explicit RealRun(const fs::path& data_dir, ProductEngineDependencies settings) : fakes(data_dir) {
    test::write_config(data_dir, test::quiet_config());
    fakes.random = random;
    auto services = fakes.services();
    services.threads = std::make_shared<SystemThreadSpawner>();
    services.engines = make_product_run_engines(std::move(settings));
    app = OstrelApp::create(std::move(services));
  }
  // Points the account at the local server; finish notifications are switched off.
  void account(uint16_t port, std::string encryption) {
    auto& c = app->config;
    c.smtp_host = "127.0.0.1";
    c.smtp_port = port;
    c.smtp_encryption = std::move(encryption);
    c.smtp_username = "user";
    c.smtp_password = "secret";
    c.smtp_from_email = "sender@example.com";
    c.smtp_from_name = "Велисто";
    c.notify_on_finish = false;
  }

  test::AppFakes fakes;
  std::shared_ptr<test::ScriptedRandom> random = std::make_shared<test::ScriptedRandom>();
  std::unique_ptr<OstrelApp> app;
};

// A real SMTP server in `mode`, the application state with its account on it and the e-mail
// engine's pauses through `pacing`, whose clock reads 14.06.2025 10:30.
struct PacedSmtpRun {
  // dir and pacing are declared before run, so they are built before run's initializer uses them;
  // moving the member declarations would hand run a not-yet-built pacer or folder.
  explicit PacedSmtpRun(const std::string& mode) : server(mode), run(dir / "data", paced_by(pacing)) {
    run.account(server.port(), "none");
  }
  // Sets the pacer's clock before handing it to the e-mail engine, so the reports carry the 10:30
  // stamp of 14.06.2025.
  static ProductEngineDependencies paced_by(test::FastPacing& pacing) {
    pacing.set_local_time(core::LocalTime{2025, 6, 14, 10, 30, 0});
    ProductEngineDependencies settings;
    settings.email.pacing = &pacing;
    return settings;
  }

  test::SmtpServer server;
  test::TempDir dir;
  test::FastPacing pacing{0};
  RealRun run;
};

// With attachments the body is multipart/mixed and its first part holds the alternatives;
// otherwise the body is that part. It returns the text of the alternative at the given index, or
// "" when that part has no string text.
std::string part_text(const nlohmann::json& summary, size_t alternative) {
  const auto& body = summary["body"];
  const auto& alt = body["content_type"] == "multipart/mixed" ? body["parts"][0] : body;
  const auto& text = alt["parts"][alternative]["text"];
  return text.is_string() ? text.get<std::string>() : "";
}

TEST(EmailThroughSmtp, ACampaignDeliversPersonalisedLetters) {
  // Three recipients: two get letters and the third is refused by the server. With draws 1 then 0,
  // the subject's variant takes "Боря" and the body's takes "Борис".
  PacedSmtpRun paced("plain");
  auto& [server, dir, pacing, run] = paced;
  OstrelApp& app = *run.app;
  app.email_subject = "{{имя}}, письмо для вас";
  app.email_html = "<p>Здравствуйте, {{имя}}! Город: {{город}}</p>";
  app.email_attachments = {dir.write("прайс.txt", "цены")};
  app.set_emails({EmailRecipient{"anna@example.com", {{"имя", "Анна"}, {"город", "Москва"}}},
                  EmailRecipient{"boris@example.com", {{"имя", "{Борис|Боря}"}}},
                  EmailRecipient{"reject550@example.org", {{"имя", "Никто"}}}});
  *run.random = test::ScriptedRandom({1, 0});  // Боря in the subject, Борис in the body

  app.start_email_campaign(run.fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.email_running; })) << "the campaign did not end";
  EXPECT_FALSE(app.last_error) << *app.last_error;

  const auto got = server.messages();
  // Only the two accepted letters reach the server's list.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"anna@example.com"}));
  EXPECT_EQ(got[0]["summary"]["subject"], "Анна, письмо для вас");
  EXPECT_NE(part_text(got[0]["summary"], 1).find("Здравствуйте, Анна! Город: Москва"), std::string::npos)
      << part_text(got[0]["summary"], 1);
  EXPECT_EQ(got[0]["summary"]["from"][0]["name"], "Велисто");
  EXPECT_EQ(got[0]["summary"]["body"]["parts"][1]["filename"], "прайс.txt");
  EXPECT_EQ(got[1]["rcpt_tos"], nlohmann::json({"boris@example.com"}));
  EXPECT_EQ(got[1]["summary"]["subject"], "Боря, письмо для вас");
  // The recipient without a "город" column gets an empty place before "</p>".
  EXPECT_NE(part_text(got[1]["summary"], 1).find("Здравствуйте, Борис! Город: </p>"), std::string::npos)
      << part_text(got[1]["summary"], 1);

  EXPECT_EQ(app.email_status, (std::vector<R>{R::Sent, R::Sent, R::Failed}));
  EXPECT_EQ(app.email_progress_done, 3u);
  EXPECT_EQ(app.failed_emails, std::vector<std::string>{"reject550@example.org"});
  const fs::path data = dir / "data";
  // The engine's own files, named with the launch's stamp.
  EXPECT_EQ(test::read_all(data / test::utf8_path(std::string("Reports/Email_Успешно_") + kStamp + ".txt")),
            "anna@example.com\nboris@example.com\n");
  // The engine's reject file starts each line with the address followed by " , ".
  const std::string rejects =
      test::read_all(data / test::utf8_path(std::string("Reject/Email_Отказы_") + kStamp + ".txt"));
  EXPECT_TRUE(rejects.starts_with("reject550@example.org , ")) << rejects;
  EXPECT_NE(rejects.find("550"), std::string::npos) << rejects;
  // The state's files of the end of the run.
  const fs::path report = data / test::utf8_path("Reports/Email_14_06_2025_10_30.xlsx");
  EXPECT_TRUE(fs::exists(report));
  EXPECT_EQ(app.last_report_path, report);
  EXPECT_EQ(test::read_all(data / test::utf8_path("Reject/Отказы_Email_14_06_2025_10_30.txt")),
            "reject550@example.org\n");
  // The daily counter counts only the two letters delivered that day.
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily_email.toml", "2025-06-14"), 2u);
  EXPECT_EQ(app_files::load_history_file(data / "email_history.json").size(), 1u);
  ASSERT_FALSE(app.journal.empty());
  EXPECT_EQ(app.journal.front(), kStartLine);
  EXPECT_NE(std::find(app.journal.begin(), app.journal.end(), "Соединение с SMTP установлено."), app.journal.end());
  EXPECT_EQ(app.journal.back(), "Сохранено: " + core::path_display(report));
  EXPECT_FALSE(pacing.sleeps().empty());  // the pauses went through the test's pacer
}

// An address imported in one letter case and typed in another is one mailbox: one letter.
TEST(EmailThroughSmtp, AnImportedAddressTypedInAnotherCaseGetsOneLetter) {
  PacedSmtpRun paced("utf8");
  auto& [server, dir, pacing, run] = paced;
  OstrelApp& app = *run.app;
  app.email_subject = "Письмо";
  app.email_html = "<p>Здравствуйте!</p>";
  // The imported file uses CRLF line ends and mixed letter case.
  run.fakes.dialogs->answers = {{dir.write("адреса.txt", "Ольга@example.test\r\nпётр@example.test\r\n")}};
  app.import_emails();
  ASSERT_FALSE(app.last_error) << *app.last_error;
  // add_email reports true for these case variants, yet the list keeps only the imported spelling;
  // an address at another domain is added as a separate mailbox.
  EXPECT_TRUE(app.add_email("ольга@example.test"));
  EXPECT_TRUE(app.add_email("ОЛЬГА@EXAMPLE.TEST"));
  EXPECT_TRUE(app.add_email("ольга@example.org"));  // another mailbox
  EXPECT_EQ(app.emails, (core::EmailRecipients{EmailRecipient::plain("Ольга@example.test"),
                                               EmailRecipient::plain("пётр@example.test"),
                                               EmailRecipient::plain("ольга@example.org")}));

  app.start_email_campaign(run.fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.email_running; })) << "the campaign did not end";
  std::vector<nlohmann::json> to;
  for (const auto& letter : server.messages()) to.push_back(letter["rcpt_tos"]);
  // Letters go to the imported spellings, one to each mailbox.
  EXPECT_EQ(to,
            (std::vector<nlohmann::json>{nlohmann::json({"Ольга@example.test"}), nlohmann::json({"пётр@example.test"}),
                                         nlohmann::json({"ольга@example.org"})}));
  EXPECT_EQ(app.email_status, (std::vector<R>{R::Sent, R::Sent, R::Sent}));
}

// A campaign of "Тема" to `list` under a daily limit of 2, started and run to its end.
void run_campaign_limited_to_two(RealRun& run, const std::vector<std::string>& list) {
  OstrelApp& app = *run.app;
  app.config.email_daily_limit = 2;
  app.email_subject = "Тема";
  app.email_html = "<p>Текст</p>";
  core::EmailRecipients recipients;
  // Each address string converts to a recipient without columns.
  for (const std::string& to : list) recipients.push_back(to);
  app.set_emails(std::move(recipients));
  app.start_email_campaign(run.fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.email_running; })) << "the campaign did not end";
}

// The daily limit stops a campaign of 4 after 2: the other 2 are in its report as not reached,
// the journal says how to carry them over, and the next day the retry control sends to them
// and to no one who already had the letter.
TEST(EmailThroughSmtp, TheRestOfACampaignTheDailyLimitStoppedIsCarriedOverToTheNextDay) {
  PacedSmtpRun paced("plain");
  auto& [server, dir, pacing, run] = paced;
  OstrelApp& app = *run.app;
  const std::vector<std::string> list = {"a@example.com", "b@example.com", "c@example.com", "d@example.com"};
  ASSERT_NO_FATAL_FAILURE(run_campaign_limited_to_two(run, list));
  const std::string limit_line =
      "Достигнут дневной лимит 2 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния "
      "отправит только тем, до кого не дошла очередь.";
  EXPECT_NE(std::find(app.journal.begin(), app.journal.end(), limit_line), app.journal.end())
      << ::testing::PrintToString(app.journal);
  // With a limit of 2, a and b are sent, and c and d are left as the addresses to retry.
  EXPECT_EQ(app.failed_emails, (std::vector<std::string>{"c@example.com", "d@example.com"}));
  EXPECT_EQ(ui::statusbar::email_retry_text(app.failed_emails.size(), app.failed_emails_not_reached),
            "Дослать остальным · 2");
  // The report: the two not reached as not sent, with the reason; the reject list names them,
  // the per-send file of those sent does not.
  const fs::path data = dir / "data";
  ASSERT_TRUE(app.last_report_path);
  // Row 0 is the header, so row i holds list[i-1]; rows 3 and 4 are c and d, with "нет" in column
  // 1 and the reason in column 3.
  const auto rows = test::inspect_xlsx(*app.last_report_path)["sheets"][0]["rows"];
  ASSERT_EQ(rows.size(), 5u) << rows.dump();
  for (size_t i : {3u, 4u}) {
    EXPECT_EQ(rows[i][0]["v"], list[i - 1]);
    EXPECT_EQ(rows[i][1]["v"], "нет");
    EXPECT_EQ(rows[i][3]["v"], "Очередь не дошла: дневной лимит 2 исчерпан");
  }
  EXPECT_EQ(test::read_all(data / test::utf8_path(std::string("Reports/Email_Успешно_") + kStamp + ".txt")),
            "a@example.com\nb@example.com\n");
  EXPECT_EQ(test::read_all(data / test::utf8_path("Reject/Отказы_Email_14_06_2025_10_30.txt")),
            "c@example.com\nd@example.com\n");

  // The next day the retry control sends the rest.
  pacing.set_local_time(core::LocalTime{2025, 6, 15, 9, 0, 0});
  run.fakes.clock->set(test::local_moment(2025, 6, 15, 9, 0, 0));
  app.retry_email_failed(run.fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.email_running; })) << "the retry did not end";
  // Counts letters per recipient over both campaigns; each address must have had exactly one.
  std::map<std::string, int> letters;
  for (const auto& m : server.messages()) ++letters[m["rcpt_tos"][0].get<std::string>()];
  for (const std::string& to : list) EXPECT_EQ(letters[to], 1) << to;
  EXPECT_TRUE(app.failed_emails.empty());
}

// What the journal says at the daily limit names the retry control as the status bar shows it:
// after a refused letter the control also repeats it, and a list the limit met at its end leaves
// no control and says the campaign is complete. Following the words writes to no one twice.
TEST(EmailThroughSmtp, TheWordsAtTheDailyLimitNameTheRetryControlAsItStands) {
  const struct {
    const char* what;
    std::vector<std::string> list;
    std::string last_engine_line;
    std::vector<std::string> rest;
    const char* control;  // the retry control's words, none when it is not shown
  } cases[] = {
      {"a refusal before the limit",
       {"a@example.com", "reject550@example.com", "b@example.com", "c@example.com"},
       "Достигнут дневной лимит 2 — остальное перенесите на завтра: кнопка «Повторить и дослать» в строке состояния "
       "отправит только тем, кому не удалось отправить, и тем, до кого не дошла очередь.",
       {"reject550@example.com", "c@example.com"},
       "Повторить и дослать · 2"},
      {"the list ends at the limit",
       {"a@example.com", "b@example.com"},
       "Достигнут дневной лимит 2, но список пройден до конца: рассылка завершена, досылать некому.",
       {},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PacedSmtpRun paced("plain");
    auto& [server, dir, pacing, run] = paced;
    OstrelApp& app = *run.app;
    ASSERT_NO_FATAL_FAILURE(run_campaign_limited_to_two(run, c.list));
    EXPECT_NE(std::find(app.journal.begin(), app.journal.end(), c.last_engine_line), app.journal.end())
        << ::testing::PrintToString(app.journal);
    // Expects no journal line that names a control the interface does not show.
    EXPECT_EQ(test::lines_naming_absent_controls(app, true), std::vector<std::string>{});
    EXPECT_EQ(app.failed_emails, c.rest);
    if (c.control) {
      EXPECT_EQ(ui::statusbar::email_retry_text(app.failed_emails.size(), app.failed_emails_not_reached), c.control);
    } else {
      // When the list ends exactly at the limit, no work-line file is left for a later retry.
      EXPECT_FALSE(fs::exists(core::work_line_path(dir / "data", true))) << "a complete line is not kept";
    }

    // The next day the control, where there is one, sends to the rest only.
    pacing.set_local_time(core::LocalTime{2025, 6, 15, 9, 0, 0});
    run.fakes.clock->set(test::local_moment(2025, 6, 15, 9, 0, 0));
    if (c.control) {
      app.retry_email_failed(run.fakes.ui);
      ASSERT_FALSE(app.last_error) << *app.last_error;
      ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.email_running; })) << "the retry did not end";
    }
    std::map<std::string, int> letters;
    for (const auto& m : server.messages()) ++letters[m["rcpt_tos"][0].get<std::string>()];
    for (const std::string& to : c.list) {
      // Addresses with this prefix get no letter, so they are left out of the count.
      if (to.starts_with("reject550")) continue;
      EXPECT_EQ(letters[to], 1) << to;
    }
  }
}

TEST(EmailThroughSmtp, TheTestLetterUsesTheEnginesTransportOptions) {
  test::SmtpServer server("starttls");
  test::TempDir dir;
  ProductEngineDependencies settings;
  // The engine's transport options, here the server's CA file and the timeouts, must reach the
  // test letter as well as campaigns.
  settings.smtp.ca_file = server.ca_file();
  settings.smtp.connect_timeout = 10s;
  settings.smtp.response_timeout = 10s;
  RealRun run(dir / "data", std::move(settings));
  OstrelApp& app = *run.app;
  run.account(server.port(), "starttls");

  app.start_smtp_test(run.fakes.ui);
  ASSERT_TRUE(app.smtp_test_running);
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.smtp_test_running; })) << "the test did not end";
  ASSERT_TRUE(app.smtp_test_result);
  EXPECT_EQ(app.smtp_test_result, Outcome::success()) << app.smtp_test_result->error.value_or("");
  auto got = server.messages();
  ASSERT_EQ(got.size(), 1u);
  // With no test address set, the letter goes to the sender and arrives over TLS after STARTTLS.
  EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"sender@example.com"}));
  EXPECT_EQ(got[0]["tls"], true);
  EXPECT_EQ(got[0]["summary"]["subject"], kTestSubject);
  EXPECT_NE(part_text(got[0]["summary"], 1).find("Это тестовое письмо из <b>Velisto</b>"), std::string::npos);

  // A refused recipient: the client's text in the window, nothing in the last error.
  app.smtp_test_address = " reject550@example.org ";
  app.start_smtp_test(run.fakes.ui);
  ASSERT_TRUE(pump_until(app, run.fakes.ui, [&] { return !app.smtp_test_running; })) << "the test did not end";
  EXPECT_EQ(app.smtp_test_result, Outcome::failure("RCPT failed: 550 (550 5.1.1 Mailbox unavailable)"));
  EXPECT_FALSE(app.last_error);
  EXPECT_TRUE(app.journal.empty());
  // The refused letter adds nothing to the server's list, which still holds only the first letter.
  EXPECT_EQ(server.messages().size(), 1u);
}

}  // namespace
}  // namespace ostrel::gui::app
