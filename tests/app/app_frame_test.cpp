// The per-frame update driven headless: the frame's order, every channel message, the
// driver bootstrap and update check, the delayed starts and the end of the state.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <thread>

#include "app/journal.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records each step of a frame in order and copies the journal at the moment of drawing. This lets
// a test show which messages were handled before the view drew.
class RecordingView final : public FrameView {
 public:
  void apply_theme() override { steps.push_back("theme"); }
  void draw(OstrelApp& app, const UiContext&) override {
    steps.push_back("draw");
    // A copy, so pumps after the draw cannot change what the test sees as the journal at draw
    // time.
    journal_at_draw = app.journal;
  }
  std::vector<std::string> steps;
  std::vector<std::string> journal_at_draw;
};

// Fixture that builds the app from config_ in SetUp. restart_with rebuilds it so that a changed
// config is in place from the very first frame; the recorders in fakes_ then see only what the new
// app starts.
class Frame : public test::AppTest {
 protected:
  void SetUp() override { build_app(config_); }
  // One full frame: the theme, the pumped channels and the draw, with the UI and view of the
  // fixture.
  void frame() { app_->update(fakes_.ui, view_); }
  void restart_with(const core::AppConfig& config) { build_app(config); }

  // Subclasses change config_ before calling Frame::SetUp, because SetUp builds the app from it.
  core::AppConfig config_ = test::quiet_config();
  RecordingView view_;
};

// The expected order is the theme, then the channels are drained so the logged line is already in
// the journal when draw runs, then the view draws, and the frame asks for exactly one delayed
// repaint of 250 ms.
TEST_F(Frame, ThemeThenChannelsThenScreensThenTheNextFrameWithin250ms) {
  app_->ui_tx.send(UiMsg{UiMsg::Log{"строка"}});
  frame();
  EXPECT_EQ(view_.steps, (std::vector<std::string>{"theme", "draw"}));
  EXPECT_EQ(view_.journal_at_draw, std::vector<std::string>{"строка"});
  EXPECT_EQ(fakes_.repaints->delays, std::vector<std::chrono::milliseconds>{250ms});
}

// Three UI lines give three immediate repaints (repaints->now == 3), and the four e-mail lines add
// none. The journal holds all UI lines before the e-mail ones, so the UI channel is drained first.
// A second pump finds both channels empty and the journal stays at 7 lines.
TEST_F(Frame, UiMessagesAskForARepaintEachAndEmailMessagesDoNot) {
  for (int i = 0; i < 3; ++i) app_->ui_tx.send(UiMsg{UiMsg::Log{"ui " + std::to_string(i)}});
  for (int i = 0; i < 4; ++i) app_->email_tx.send(EmailMsg{EmailMsg::Log{"email " + std::to_string(i)}});
  // pump handles the channels alone, without theme or draw, so only the messages' own repaints are
  // counted.
  app_->pump(fakes_.ui);
  EXPECT_EQ(fakes_.repaints->now, 3);
  EXPECT_EQ(app_->journal,
            (std::vector<std::string>{"ui 0", "ui 1", "ui 2", "email 0", "email 1", "email 2", "email 3"}));
  app_->pump(fakes_.ui);
  EXPECT_EQ(app_->journal.size(), 7u);
}

// The progress counts the campaign's own letters, also once the list has been cleared or
// replaced while it goes.
TEST_F(Frame, EmailStatusesAndTheRunsProgress) {
  // Three recipients, so the campaign's progress total is 3.
  app_->set_emails({core::EmailRecipient::plain("a@example.com"), core::EmailRecipient::plain("b@example.com"),
                    core::EmailRecipient::plain("c@example.com")});
  // The SMTP fields and the subject and body let start_email_campaign accept the start; the ASSERT
  // prints last_error if it refused.
  app_->config.smtp_host = "smtp.example.org";
  app_->config.smtp_username = "sender@example.org";
  app_->config.smtp_from_email = "sender@example.org";
  app_->email_subject = "Тема";
  app_->email_html = "<p>Текст</p>";
  app_->start_email_campaign(fakes_.ui);
  ASSERT_TRUE(app_->email_running) << app_->last_error.value_or("");
  // Sends one status and pumps at once, so each status is applied before the next check.
  const auto status = [this](size_t index, RecipientStatus s) {
    app_->email_tx.send(EmailMsg{EmailMsg::Status{index, s}});
    app_->pump(fakes_.ui);
  };
  // InProgress does not count as done, so done stays 0.
  status(0, RecipientStatus::InProgress);
  EXPECT_EQ(app_->email_progress_done, 0u);
  // Sent and Failed both count as done: after these two, done is 2 of 3.
  status(0, RecipientStatus::Sent);
  status(1, RecipientStatus::Failed);
  EXPECT_EQ(app_->email_status, (std::vector<RecipientStatus>{RecipientStatus::Sent, RecipientStatus::Failed,
                                                              RecipientStatus::InProgress}));
  EXPECT_EQ(app_->email_progress_done, 2u);
  // Clearing the list empties email_status but keeps the running campaign's total of 3, and a
  // later Sent for index 2 still raises done to 3.
  app_->clear_emails();
  EXPECT_EQ(app_->email_progress_total, 3u) << "a running campaign keeps its figures";
  status(2, RecipientStatus::Sent);
  EXPECT_TRUE(app_->email_status.empty());
  EXPECT_EQ(app_->email_progress_done, 3u);
  // Beyond the campaign: ignored.
  status(3, RecipientStatus::Sent);
  EXPECT_EQ(app_->email_progress_done, 3u);
}

// Both a success and a failure are stored in smtp_test_result and clear the running flag. Even the
// failure reaches neither last_error nor the journal.
TEST_F(Frame, SmtpTestResultEndsTheTest) {
  for (const Outcome& outcome : {Outcome::success(), Outcome::failure("535 отказ")}) {
    app_->smtp_test_running = true;
    app_->email_tx.send(EmailMsg{EmailMsg::SmtpTestResult{outcome}});
    app_->pump(fakes_.ui);
    EXPECT_FALSE(app_->smtp_test_running);
    EXPECT_EQ(app_->smtp_test_result, outcome);
    EXPECT_FALSE(app_->last_error);
    EXPECT_TRUE(app_->journal.empty());
  }
}

// With check_updates on from the start, two frames start a single check, and the server URL is
// handed over as configured. update_rx stays set until an answer comes.
TEST_F(Frame, UpdateCheckStartsOnceAndItsAnswerIsTakenOnce) {
  core::AppConfig config = config_;
  config.check_updates = true;
  config.server_url = "http://127.0.0.1:9/";
  restart_with(config);
  frame();
  frame();
  ASSERT_EQ(fakes_.jobs->update_checks.size(), 1u);
  EXPECT_TRUE(app_->update_check_started);
  EXPECT_EQ(fakes_.jobs->update_checks[0].server_url, "http://127.0.0.1:9/");
  EXPECT_TRUE(app_->update_rx);  // no answer yet

  auto& tx = fakes_.jobs->update_checks[0].tx;
  // Two answers are queued before the frame. The frame takes the first, the UpdateInfo, and drops
  // the receiver, so the second is never applied and a later send returns false.
  EXPECT_TRUE(tx.send(core::UpdateInfo{"0.2.0", "https://example.com/dl"}));
  EXPECT_TRUE(tx.send(std::nullopt));
  frame();
  EXPECT_EQ(app_->update_available, (core::UpdateInfo{"0.2.0", "https://example.com/dl"}));
  EXPECT_FALSE(app_->update_rx);  // only the first answer counts
  EXPECT_FALSE(tx.send(std::nullopt));
}

// An empty answer means no newer version: no banner is shown, and the receiver is still dropped.
TEST_F(Frame, NoNewerVersionLeavesNoBanner) {
  core::AppConfig config = config_;
  config.check_updates = true;
  restart_with(config);
  frame();
  fakes_.jobs->update_checks.at(0).tx.send(std::nullopt);
  frame();
  EXPECT_FALSE(app_->update_available);
  EXPECT_FALSE(app_->update_rx);
}

// With both settings off, a frame starts nothing. Turned on later, the next frame starts the
// driver bootstrap and the update check. The data dir, the WebDriver URL (even an all-blank one)
// and use_chrome are passed through as they stand. Turning the settings off and on again starts
// neither a second time, since each is started once per app.
TEST_F(Frame, BackgroundJobsStartWhenTheirSettingIsTurnedOnLater) {
  frame();
  EXPECT_TRUE(fakes_.jobs->bootstraps.empty());
  EXPECT_TRUE(fakes_.jobs->update_checks.empty());
  app_->config.auto_manage_webdriver = true;
  app_->config.check_updates = true;
  app_->use_chrome = false;
  app_->config.webdriver_url = "  ";
  frame();
  ASSERT_EQ(fakes_.jobs->bootstraps.size(), 1u);
  EXPECT_EQ(fakes_.jobs->bootstraps[0].data_dir, data());
  EXPECT_EQ(fakes_.jobs->bootstraps[0].webdriver_url, "  ");
  EXPECT_FALSE(fakes_.jobs->bootstraps[0].use_chrome);
  EXPECT_EQ(fakes_.jobs->update_checks.size(), 1u);
  // The status shows the checking text from the frame that starts the bootstrap.
  EXPECT_EQ(app_->driver_status, "Проверка WebDriver…");
  // Turned off and on again: still once per program run.
  app_->config.auto_manage_webdriver = false;
  app_->config.check_updates = false;
  frame();
  app_->config.auto_manage_webdriver = true;
  app_->config.check_updates = true;
  frame();
  EXPECT_EQ(fakes_.jobs->bootstraps.size(), 1u);
  EXPECT_EQ(fakes_.jobs->update_checks.size(), 1u);
}

// Fixture with auto_manage_webdriver on before the app is built. Its first frame starts the
// bootstrap. The immediate-repaint counter is then zeroed so each test counts only its own
// repaints.
class Bootstrap : public Frame {
 protected:
  void SetUp() override {
    config_.auto_manage_webdriver = true;
    Frame::SetUp();
    frame();
    ASSERT_EQ(fakes_.jobs->bootstraps.size(), 1u);
    fakes_.repaints->now = 0;
  }
  // The sending end that the bootstrap job received, used to play the job's messages.
  core::Sender<DriverSetupMsg>& tx() { return fakes_.jobs->bootstraps[0].tx; }
};

// Each Log line enters the journal with the driver prefix and asks for one repaint. Three messages
// in one pump are all handled in order, even the line after Ready, giving 1 + 3 = 4 repaints.
// Ready without a child sets the listening-or-remote status and drops the receiver, so a later
// send returns false.
TEST_F(Bootstrap, LinesComeIntoTheJournalUntilTheFinalMessage) {
  tx().send(DriverSetupMsg{DriverSetupMsg::Log{"Скачивание / проверка WebDriver…"}});
  app_->pump(fakes_.ui);
  EXPECT_TRUE(app_->driver_rx);
  EXPECT_EQ(fakes_.repaints->now, 1);

  // The final message with lines around it in one frame: all handled in order, then the
  // channel is dropped.
  tx().send(DriverSetupMsg{DriverSetupMsg::Log{"Порт 9515 уже занят — считаем, что драйвер уже запущен."}});
  tx().send(DriverSetupMsg{DriverSetupMsg::Ready{std::nullopt}});
  tx().send(DriverSetupMsg{DriverSetupMsg::Log{"после"}});
  app_->pump(fakes_.ui);
  EXPECT_EQ(app_->journal,
            (std::vector<std::string>{"[драйвер] Скачивание / проверка WebDriver…",
                                      "[драйвер] Порт 9515 уже занят — считаем, что драйвер уже запущен.",
                                      "[драйвер] после"}));
  EXPECT_EQ(app_->driver_status, "Драйвер уже слушает порт или используется удалённый URL.");
  EXPECT_EQ(fakes_.repaints->now, 4);
  EXPECT_FALSE(app_->driver_rx);
  EXPECT_FALSE(app_->driver_child);
  EXPECT_FALSE(tx().send(DriverSetupMsg{DriverSetupMsg::Log{"too late"}}));
}

// A Failed message ends the bootstrap: its text is shown after the auto-driver prefix in
// driver_status, the receiver is dropped, and last_error is left empty.
TEST_F(Bootstrap, AFailureIsShownInTheDriverStatus) {
  tx().send(DriverSetupMsg{DriverSetupMsg::Failed{"драйвер не поднялся на порту 9515 за 10 с"}});
  frame();
  EXPECT_EQ(app_->driver_status, "Авто-драйвер: драйвер не поднялся на порту 9515 за 10 с");
  EXPECT_FALSE(app_->driver_rx);
  EXPECT_FALSE(app_->last_error);
}

// Signal 0 checks that the process exists without sending it anything.
bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// A real child process, sleep 30 writing to /dev/null, is handed over in Ready. The app keeps it
// in driver_child and shows the started-by-the-app status. Destroying the app must end the
// process; wait_until polls because the process does not exit at once.
TEST_F(Bootstrap, TheStartedDriverIsKeptAndKilledWhenTheStateGoes) {
  auto out = os::OutputFile::open_append("/dev/null");
  ASSERT_TRUE(out.ok());
  auto child = os::ChildProcess::spawn("sleep", {"30"}, *out, *out);
  ASSERT_TRUE(child.ok()) << child.error().display();
  const auto pid = static_cast<pid_t>(child->id());
  tx().send(DriverSetupMsg{DriverSetupMsg::Ready{std::move(child).value()}});
  frame();
  ASSERT_TRUE(app_->driver_child);
  EXPECT_EQ(app_->driver_status, "Локальный chromedriver/geckodriver запущен приложением.");
  EXPECT_TRUE(process_alive(pid));

  app_.reset();
  EXPECT_TRUE(test::wait_until([&] { return !process_alive(pid); }))
      << "the bootstrap's driver is killed with the state";
}

// Copies of both senders outlive the app. After the reset their sends return false instead of
// reaching a destroyed state.
TEST_F(Frame, ASendAfterTheStateIsGoneFailsQuietly) {
  core::Sender<UiMsg> ui = app_->ui_tx;
  core::Sender<EmailMsg> email = app_->email_tx;
  app_.reset();
  EXPECT_FALSE(ui.send(UiMsg{UiMsg::Log{"x"}}));
  EXPECT_FALSE(email.send(EmailMsg{EmailMsg::Log{"x"}}));
}

// Fixture where both kinds of run would pass their own checks: SMTP settings, a message, one
// phone, and an e-mail subject, body and recipient. Only the schedules and the running flags then
// decide whether a start fires.
class Delayed : public Frame {
 protected:
  void SetUp() override {
    config_.smtp_host = "smtp.example.com";
    config_.smtp_username = "user";
    config_.smtp_from_email = "from@example.com";
    Frame::SetUp();
    app_->message = "Привет";
    app_->set_phones({"+79001234567"});
    app_->email_subject = "Тема";
    app_->email_html = "<p>Письмо</p>";
    app_->set_emails({core::EmailRecipient::plain("a@example.com")});
  }
  // A frame, then whatever workers it started.
  void frame_and_workers() {
    frame();
    fakes_.threads->run();
  }
  size_t broadcasts() const { return fakes_.engines->broadcasts.size(); }
  size_t campaigns() const { return fakes_.engines->campaigns.size(); }

  // 11:00:00 local time; the tests move the clock around it.
  core::SystemTime at_ = test::local_moment(2025, 6, 14, 11, 0, 0);
};

// One second early nothing starts and the schedule stays. At exactly 11:00 the broadcast starts
// and the schedule is cleared. The delayed-start line is found only in the day's file, and further
// frames start nothing more.
TEST_F(Delayed, MessengerStartFiresOnceWhenItsTimeComes) {
  app_->scheduled_start = at_;
  fakes_.clock->set(at_ - 1s);
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 0u);
  EXPECT_TRUE(app_->scheduled_start);

  fakes_.clock->set(at_);  // equal counts as reached
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 1u);
  EXPECT_FALSE(app_->scheduled_start);
  // The start empties the journal, so only the run's own start line is left of that frame.
  ASSERT_FALSE(app_->journal.empty());
  EXPECT_EQ(app_->journal.front(), "▶ Запуск рассылки…");
  const std::string file = test::read_all(journal_file_path(data(), fakes_.clock->now()));
  EXPECT_NE(file.find("⏰ Отложенный старт — запуск рассылки."), std::string::npos);
  frame_and_workers();
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 1u);
  EXPECT_EQ(campaigns(), 0u);
}

// Five minutes late still counts as due. Two frames give one campaign and no broadcast, and the
// e-mail schedule is cleared.
TEST_F(Delayed, EmailStartFiresOnceWhenItsTimeComes) {
  app_->scheduled_email_start = at_;
  fakes_.clock->set(at_ + 5min);
  frame_and_workers();
  frame_and_workers();
  EXPECT_EQ(campaigns(), 1u);
  EXPECT_EQ(broadcasts(), 0u);
  EXPECT_FALSE(app_->scheduled_email_start);
  const std::string file = test::read_all(journal_file_path(data(), fakes_.clock->now()));
  EXPECT_NE(file.find("⏰ Отложенный старт email — запуск рассылки."), std::string::npos);
}

// Both starts are due at 11:01 while both kinds of run are going, so nothing starts. When the
// messenger run ends, only the broadcast fires and the e-mail schedule waits. It fires once the
// e-mail run ends too, so each start checks only its own kind's running flag.
TEST_F(Delayed, EachWaitsOnlyForARunOfItsOwnKind) {
  app_->scheduled_start = at_;
  app_->scheduled_email_start = at_;
  fakes_.clock->set(at_ + 1min);
  app_->running = true;  // an Avito run, say
  app_->email_running = true;
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 0u);
  EXPECT_EQ(campaigns(), 0u);

  app_->running = false;
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 1u);
  EXPECT_EQ(campaigns(), 0u);
  EXPECT_TRUE(app_->scheduled_email_start);

  app_->email_running = false;
  frame_and_workers();
  EXPECT_EQ(campaigns(), 1u);
}

// A start by hand takes the delayed start's place once it has sent: the delayed time passes
// and the list is not sent a second time.
TEST_F(Delayed, AStartByHandCancelsThePendingDelayedStartOfItsKind) {
  struct Case {
    const char* name;
    bool email;
    const char* cancelled;
  };
  const Case cases[] = {
      {"messenger", false,
       "⏰ Отложенный старт в 10:59 отменён: рассылка запущена вручную, второй раз по тому же списку она не пойдёт."},
      {"e-mail", true,
       "⏰ Отложенный старт email в 10:59 отменён: рассылка запущена вручную, второй раз по тому же списку она не "
       "пойдёт."},
  };
  // Each engine returns one record marked sent, so the run by hand counts as having sent
  // something.
  fakes_.engines->broadcast_result = std::vector<core::DeliveryRecord>{{"+79001234567", "", "10:30:05", true}};
  fakes_.engines->email_result = std::vector<core::DeliveryRecord>{{"a@example.com", "", "10:30:05", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::SystemTime delayed = test::local_moment(2025, 6, 14, 10, 59, 0);
    std::optional<core::SystemTime>& own = c.email ? app_->scheduled_email_start : app_->scheduled_start;
    std::optional<core::SystemTime>& other = c.email ? app_->scheduled_start : app_->scheduled_email_start;
    own = delayed;
    // The other kind is due at 12:59, after every clock time in this case, so it cannot fire here.
    other = delayed + 2h;
    fakes_.clock->set(test::local_moment(2025, 6, 14, 10, 30, 0));
    if (c.email)
      app_->start_email_campaign(fakes_.ui);
    else
      app_->request_start_broadcast(fakes_.ui);
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    // Nothing has gone yet: a run that fails now must leave the delayed start.
    EXPECT_TRUE(own) << "the delayed start is gone before the start by hand has sent";
    EXPECT_EQ(std::find(app_->journal.begin(), app_->journal.end(), c.cancelled), app_->journal.end());

    // The first frame runs the worker, and the second takes the run's end. Only then is the own
    // schedule cleared and the cancel line naming 10:59 journalled.
    frame_and_workers();  // the run goes and its end arrives
    frame_and_workers();
    EXPECT_FALSE(c.email ? app_->email_running : app_->running);
    EXPECT_FALSE(own) << "the delayed start is still pending after the start by hand has sent";
    EXPECT_TRUE(other) << "the other kind's delayed start is its own";
    EXPECT_NE(std::find(app_->journal.begin(), app_->journal.end(), c.cancelled), app_->journal.end())
        << ::testing::PrintToString(app_->journal);
    // At 10:59 and at 11:00 the cleared schedule starts nothing, so each kind keeps a count of 1.
    fakes_.clock->set(delayed);
    frame_and_workers();
    fakes_.clock->set(delayed + 1min);
    frame_and_workers();
    EXPECT_EQ(c.email ? campaigns() : broadcasts(), 1u) << "the list went out a second time at the delayed time";
    // Clears the other kind's schedule, so the next case starts with only what it sets itself.
    other.reset();
  }
}

// A delayed start at 13:30; at 13:00 a start by hand fails before its first send (the WebDriver
// server, the SMTP server does not answer). The schedule stays and the journal says so; at 13:30
// the list goes, once.
TEST_F(Delayed, AStartByHandThatSentNothingLeavesTheDelayedStartInPlace) {
  struct Case {
    const char* name;
    bool email;
    const char* kept;
  };
  const Case cases[] = {
      {"messenger", false,
       "⏰ Отложенный старт в 13:30 остаётся в силе: рассылка, запущенная вручную, не отправила ни одного "
       "сообщения."},
      {"e-mail", true,
       "⏰ Отложенный старт email в 13:30 остаётся в силе: рассылка, запущенная вручную, не отправила ни одного "
       "письма."},
  };
  // Declared outside the loop; each case sets its own kind's schedule to this time.
  const core::SystemTime delayed = test::local_moment(2025, 6, 14, 13, 30, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<core::SystemTime>& own = c.email ? app_->scheduled_email_start : app_->scheduled_start;
    own = delayed;
    fakes_.engines->broadcast_result = core::make_error(
        "Could not start a new session. Could not connect to http://127.0.0.1:9515/session: Connection refused");
    fakes_.engines->email_result = core::make_error("нет связи с SMTP-сервером: Connection refused");
    fakes_.clock->set(test::local_moment(2025, 6, 14, 13, 0, 0));
    if (c.email)
      app_->start_email_campaign(fakes_.ui);
    else
      app_->request_start_broadcast(fakes_.ui);
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    frame_and_workers();
    frame_and_workers();
    ASSERT_FALSE(c.email ? app_->email_running : app_->running);
    ASSERT_TRUE(app_->last_error) << "the failed start is not shown";
    EXPECT_EQ(own, delayed) << "the start by hand that sent nothing took the delayed start away";
    const std::string said = ::testing::PrintToString(app_->journal);
    EXPECT_NE(std::find(app_->journal.begin(), app_->journal.end(), c.kept), app_->journal.end()) << said;
    EXPECT_EQ(said.find("отменён"), std::string::npos) << said;

    // The server answers again; at 13:30 the delayed start sends the list, once.
    fakes_.engines->broadcast_result = std::vector<core::DeliveryRecord>{{"+79001234567", "", "13:30:05", true}};
    fakes_.engines->email_result = std::vector<core::DeliveryRecord>{{"a@example.com", "", "13:30:05", true}};
    fakes_.clock->set(delayed);
    frame_and_workers();
    frame_and_workers();
    fakes_.clock->set(delayed + 1h);
    frame_and_workers();
    EXPECT_FALSE(own);
    EXPECT_EQ(c.email ? campaigns() : broadcasts(), 2u) << "the delayed start did not send the list";
    const std::string file = test::read_all(journal_file_path(data(), fakes_.clock->now()));
    EXPECT_NE(
        file.find(c.email ? "⏰ Отложенный старт email — запуск рассылки." : "⏰ Отложенный старт — запуск рассылки."),
        std::string::npos);
  }
  // After both cases, the last messenger run and the last e-mail campaign each carried the single
  // phone and the single recipient.
  EXPECT_EQ(fakes_.engines->broadcasts.back().items.size(), 1u);
  EXPECT_EQ(fakes_.engines->campaigns.back().items.size(), 1u);
}

// A delayed start at 13:30; at 13:00 a check of the numbers is started by hand. Its chats open
// and its records carry the sent flag, but no message goes: the schedule stays and the journal
// says so; at 13:30 the list is sent, once.
TEST_F(Delayed, ACheckOfTheNumbersByHandLeavesTheDelayedStartInPlace) {
  const core::SystemTime delayed = test::local_moment(2025, 6, 14, 13, 30, 0);
  const std::string kept =
      "⏰ Отложенный старт в 13:30 остаётся в силе: рассылка, запущенная вручную, не отправила ни одного сообщения.";
  app_->scheduled_start = delayed;
  app_->check_only = true;
  // The lines the engine writes to the journal during the run.
  fakes_.engines->journal_lines = {"[1/1] +79001234567", "Проверка OK (без отправки): +79001234567"};
  fakes_.engines->broadcast_result =
      std::vector<core::DeliveryRecord>{{"+79001234567", "Только проверка наличия", "13:00:05", true}};
  fakes_.clock->set(test::local_moment(2025, 6, 14, 13, 0, 0));
  app_->request_start_broadcast(fakes_.ui);
  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  frame_and_workers();
  frame_and_workers();
  ASSERT_FALSE(app_->running);
  ASSERT_EQ(broadcasts(), 1u);
  ASSERT_TRUE(fakes_.engines->broadcasts[0].check_only);
  EXPECT_EQ(app_->scheduled_start, delayed) << "a check that sent no message took the delayed start away";
  const std::string said = ::testing::PrintToString(app_->journal);
  EXPECT_NE(std::find(app_->journal.begin(), app_->journal.end(), kept), app_->journal.end()) << said;
  EXPECT_EQ(said.find("отменён"), std::string::npos) << said;

  // The check done, the user turns it off; at 13:30 the delayed start sends the list, once.
  app_->check_only = false;
  fakes_.engines->journal_lines = {"[1/1] +79001234567", "Отправлено: +79001234567"};
  fakes_.engines->broadcast_result = std::vector<core::DeliveryRecord>{{"+79001234567", "", "13:30:05", true}};
  fakes_.clock->set(delayed);
  frame_and_workers();
  frame_and_workers();
  fakes_.clock->set(delayed + 1h);
  frame_and_workers();
  EXPECT_FALSE(app_->scheduled_start);
  ASSERT_EQ(broadcasts(), 2u) << "the delayed start did not send the list";
  EXPECT_FALSE(fakes_.engines->broadcasts[1].check_only);
  EXPECT_EQ(fakes_.engines->broadcasts[1].items.size(), 1u);
}

// The start is due while the other run is going. The finish message, failed here, clears running
// during the frame's pump. The delayed start fires in that same frame, so the pump comes before
// the schedule check.
TEST_F(Delayed, AMessengerStartWaitingForAnAvitoRunFiresInTheFrameItsEndArrives) {
  app_->scheduled_start = at_;
  fakes_.clock->set(at_ + 10min);
  app_->running = true;
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 0u);
  app_->ui_tx.send(UiMsg{UiMsg::AvitoFinished::failed("Не удалось открыть страницу")});
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 1u);
}

// With a blank message the launcher refuses the start. The schedule is cleared anyway, so a
// refused start is not retried every frame, and the launcher's error is shown. A later frame
// starts no broadcast.
TEST_F(Delayed, ARefusedStartLeavesNoScheduleAndShowsTheLaunchersError) {
  app_->scheduled_start = at_;
  fakes_.clock->set(at_);
  app_->message = "   ";
  frame_and_workers();
  EXPECT_FALSE(app_->scheduled_start);
  EXPECT_EQ(app_->last_error, "Введите текст сообщения.");
  EXPECT_FALSE(app_->running);
  frame_and_workers();
  EXPECT_EQ(broadcasts(), 0u);
}

// The job runs on a thread other than the test's. The future is waited on for at most 10 s, so a
// job that never runs fails the test instead of hanging it.
TEST(ThreadSpawner, RunsTheJobDetached) {
  std::promise<std::thread::id> ran;
  auto id = ran.get_future();
  ASSERT_TRUE(SystemThreadSpawner().spawn([&ran] { ran.set_value(std::this_thread::get_id()); }).ok());
  ASSERT_EQ(id.wait_for(10s), std::future_status::ready);
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

// A save writes config.toml, and loading it back gives 375. Then the path is made a non-empty
// directory so the write fails. The error names the file at the start, and the setting in memory
// stays 375.
TEST_F(Frame, SaveConfigWritesTheSettingsAndReportsAFailure) {
  app_->config.country_code = "375";
  app_->save_config();
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(core::AppConfig::load_from_file(data() / "config.toml")->country_code, "375");

  fs::remove(data() / "config.toml");
  fs::create_directories(data() / "config.toml" / "inside");  // cannot be replaced by a file
  app_->save_config();
  ASSERT_TRUE(app_->last_error);
  EXPECT_TRUE(app_->last_error->starts_with("config.toml: ")) << *app_->last_error;
  EXPECT_EQ(app_->config.country_code, "375");
}

// Memory runs out in the middle of a frame: the frame is given up and the error shown; the
// state survives and the next frame draws.
TEST_F(Frame, AFrameThatRunsOutOfMemoryShowsAnErrorAndKeepsTheState) {
  class StarvedView final : public FrameView {
   public:
    void apply_theme() override {}
    void draw(OstrelApp&, const UiContext&) override {
      ++draws;
      if (draws == 1) throw std::bad_alloc();
    }
    void recover() override { ++recovered; }
    int draws = 0;
    int recovered = 0;
  } view;
  app_->message = "набранный текст";
  app_->update(fakes_.ui, view);
  EXPECT_EQ(view.recovered, 1);
  EXPECT_EQ(app_->last_error,
            "Не хватило памяти — последнее действие не выполнено. Закройте другие программы и повторите.");
  EXPECT_EQ(app_->message, "набранный текст");
  app_->update(fakes_.ui, view);
  EXPECT_EQ(view.draws, 2);
  EXPECT_EQ(view.recovered, 1);
}

}  // namespace
}  // namespace ostrel::gui::app
