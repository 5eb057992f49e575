// Starting an Avito run headless: the request's checks and the warning before every run, the
// parameters from the screen, the settings and the ledger, the run state, and the worker with
// its own driver prefix, its silent /status and its one final message.
#include <gtest/gtest.h>

#include <functional>

#include "app/journal.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/app/ui_messages.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using R = RecipientStatus;

constexpr const char* kToday = "2025-06-14";  // the fake clock's day
// Exact error texts that request_start_avito leaves in last_error, one for each blank field.
constexpr const char* kNoLink = "Вставьте ссылку на категорию Авито.";
constexpr const char* kNoMessage = "Введите текст сообщения.";
constexpr const char* kLink = "https://www.avito.ru/moskva/telefony";

// Each test starts from quiet config with the persistent profile off, so unless a test turns it on
// the engine gets no profile folder. ready fills the two screen fields; request goes through the
// checks and the warning, while start calls the start directly.
class Avito : public test::AppTest {
 protected:
  void SetUp() override {
    core::AppConfig config = test::quiet_config();
    config.persistent_browser_profile = false;
    build_app(config);
  }
  // The ledger of sellers already written to, in the app's data folder; every start reads it.
  fs::path ledger() const { return data() / "Avito" / "contacted.json"; }
  void ready(std::string link = kLink, std::string message = "Здравствуйте! Актуально?") {
    app_->avito_url = std::move(link);
    app_->avito_message = std::move(message);
  }
  void request() { app_->request_start_avito(fakes_.ui); }
  void start() { app_->start_avito(fakes_.ui); }
  // Runs every queued job on the fake thread pool, then drains what the jobs sent to the UI
  // channel.
  test::SentToUi run_worker() {
    fakes_.threads->run();
    return test::take_sent(app_->ui_rx);
  }
  // Runs the worker and expects exactly one engine run; any other count fails the test and returns
  // default parameters.
  automation::AvitoParams engine_params() {
    fakes_.threads->run();
    if (fakes_.engines->avito_runs.size() != 1) {
      ADD_FAILURE() << "engine runs: " << fakes_.engines->avito_runs.size();
      return {};
    }
    return fakes_.engines->avito_runs.front();
  }
};

// ---- The request

TEST_F(Avito, RequestDoesNothingWhileAnyRunIsInProgress) {
  struct Case {
    const char* what;
    std::string link, message;
    bool dismissed;
  };
  // Both valid and blank input are covered, with the warning either due or dismissed: while any
  // run is active, none of these leads to an error, a warning or a job.
  const Case cases[] = {
      {"valid input, warning due", kLink, "Привет", false},
      {"valid input, warning dismissed", kLink, "Привет", true},
      {"blank link: no error text either", "  ", "Привет", false},
      {"blank message", kLink, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh app, so state left by the previous case cannot carry over.
    app_ = fakes_.create();
    app_->running = true;  // a messenger broadcast or an Avito run
    app_->config.avito_warning_dismissed = c.dismissed;
    app_->journal = {"идёт рассылка"};
    ready(c.link, c.message);
    request();
    // Case three shows that an active run comes before the blank-link check: no error text is set.
    EXPECT_FALSE(app_->last_error);
    EXPECT_FALSE(app_->show_avito_warning);
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_EQ(app_->journal, std::vector<std::string>{"идёт рассылка"});
    EXPECT_TRUE(fakes_.engines->avito_runs.empty());
  }
}

TEST_F(Avito, RequestRefusesABlankLinkThenABlankMessage) {
  // Besides ASCII blanks this holds a no-break space (U+00A0) and an em space (U+2003), so the
  // checks must treat Unicode spaces as blank too.
  const std::string blank = " \t\u00a0\u2003\n";
  struct Case {
    std::string link, message;
    const char* error;
  };
  // The link is checked first: when both fields are blank, the link error is the one reported.
  const Case cases[] = {
      {blank, "Привет", kNoLink}, {"", "Привет", kNoLink}, {blank, blank, kNoLink},
      {kLink, blank, kNoMessage}, {kLink, "", kNoMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error + (" / " + c.link));
    app_ = fakes_.create();
    app_->config.avito_warning_dismissed = true;
    // The journal line is checked afterwards to prove that a refused request leaves the journal
    // untouched.
    app_->journal = {"прежняя строка"};
    ready(c.link, c.message);
    request();
    EXPECT_EQ(app_->last_error, c.error);
    EXPECT_FALSE(app_->show_avito_warning);
    EXPECT_FALSE(app_->running);
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_EQ(app_->journal, std::vector<std::string>{"прежняя строка"});
  }
}

TEST_F(Avito, TheWarningComesBeforeEveryRunUntilDismissed) {
  ready();
  app_->avito_limit_enabled = true;
  app_->avito_limit = 1;  // even a run that writes to one seller
  app_->avito_warning_dont_show = true;
  app_->last_error = "прежняя ошибка";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    request();
    EXPECT_TRUE(app_->show_avito_warning);
    EXPECT_TRUE(app_->avito_warning_dont_show);  // the box is left as it was
    EXPECT_FALSE(app_->running);
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_EQ(app_->last_error, "прежняя ошибка");  // cleared only by the start itself
    app_->show_avito_warning = false;               // the warning closed without starting
  }

  // With the saved flag set, the request starts the run at once, clears the old error and queues
  // exactly one job.
  app_->config.avito_warning_dismissed = true;
  request();
  EXPECT_FALSE(app_->show_avito_warning);
  EXPECT_TRUE(app_->running);
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(fakes_.threads->jobs.size(), 1u);
}

// ---- Parameters and run state

TEST_F(Avito, ParametersComeFromTheScreenTheSettingsAndTheLedger) {
  struct Case {
    const char* what;
    std::function<void(OstrelApp&)> setup;
    std::optional<core::DailyCounter> daily;  // daily_avito.toml before the start
    std::function<automation::AvitoParams()> expected;
  };
  const Case cases[] = {
      {"Chrome, profile, proxy with blanks, limit on",
       [](OstrelApp& a) {
         a.config.persistent_browser_profile = true;
         a.config.avito_pause_min = 7;
         a.config.avito_pause_max = 11;
         a.config.avito_daily_limit = 100;
         // A messenger pause of 1 checks that the engine gets avito_pause_min and avito_pause_max,
         // never the messenger values.
         a.config.pause_min = 1;  // the messenger pauses are not the Avito ones
         a.use_chrome = true;
         a.proxy_enabled = true;
         // The proxy is expected with its tab and spaces trimmed.
         a.proxy = "\t http://10.0.0.2:3128 ";
         a.avito_limit_enabled = true;
         a.avito_limit = 25;
         a.avito_random_pause = false;
         a.avito_dedup = false;
       },
       core::DailyCounter{kToday, 12},
       [this] {
         automation::AvitoParams p;
         // Without a configured address, Chrome expects local port 9515 and Firefox (next case)
         // expects 4444.
         p.webdriver_url = "http://127.0.0.1:9515";
         p.proxy = "http://10.0.0.2:3128";
         p.profile_dir = data() / "BrowserProfile" / "Chrome";
         p.pause_min_secs = 7;
         p.pause_max_secs = 11;
         p.msg_limit = 25;
         p.daily_limit = 100;
         p.sent_today = 12;
         p.use_firefox = false;
         p.random_pause = false;
         p.dedup = false;
         return p;
       }},
      {"Firefox, profile, proxy switched off, limit off, yesterday's counter",
       [](OstrelApp& a) {
         a.config.persistent_browser_profile = true;
         a.use_chrome = false;
         a.proxy_enabled = false;
         a.proxy = "http://10.0.0.2:3128";
         a.avito_limit_enabled = false;
         a.avito_limit = 25;
         a.avito_random_pause = true;
         a.avito_dedup = true;
       },
       core::DailyCounter{"2025-06-13", 40},
       [this] {
         automation::AvitoParams p;
         p.webdriver_url = "http://127.0.0.1:4444";
         p.profile_dir = data() / "BrowserProfile" / "Firefox";
         // These pause values are expected whenever a case leaves the Avito pauses unset.
         p.pause_min_secs = 20;
         p.pause_max_secs = 60;
         p.use_firefox = true;
         p.random_pause = true;
         p.dedup = true;
         return p;
       }},
      {"remote address, no profile, proxy of blanks",
       [](OstrelApp& a) {
         // The trailing slash of the remote address is expected to be dropped.
         a.config.webdriver_url = "http://grid.example.com:4444/";
         a.config.persistent_browser_profile = false;
         a.proxy_enabled = true;
         // A proxy made only of blanks, including a no-break space, counts as no proxy even while
         // the proxy is enabled.
         a.proxy = " \u00a0 ";
       },
       std::nullopt,
       [] {
         automation::AvitoParams p;
         p.webdriver_url = "http://grid.example.com:4444";
         p.pause_min_secs = 20;
         p.pause_max_secs = 60;
         p.random_pause = true;
         p.dedup = true;
         return p;
       }},
  };
  const std::string message = "  {Здравствуйте|Добрый день}! Ещё продаёте?  \n";
  test::write_file(ledger(), "[\"https://www.avito.ru/user/a\", \"https://www.avito.ru/user/b\"]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The daily file is removed before each case, so one case's counter cannot leak into the next.
    fs::remove(data() / "daily_avito.toml");
    if (c.daily) test::write_file(data() / "daily_avito.toml", *c.daily->to_toml());
    fakes_.engines->avito_runs.clear();
    app_ = fakes_.create();
    ready(std::string(" \t") + kLink + "\u00a0\n", message);
    c.setup(*app_);

    start();
    const automation::AvitoParams got = engine_params();
    const automation::AvitoParams want = c.expected();

    EXPECT_EQ(got.webdriver_url, want.webdriver_url);
    EXPECT_EQ(got.proxy, want.proxy);
    EXPECT_EQ(got.profile_dir, want.profile_dir);
    EXPECT_EQ(got.category_url, kLink);
    EXPECT_EQ(got.message, message);
    EXPECT_EQ(got.contacted, (std::set<std::string>{"https://avito.ru/user/a", "https://avito.ru/user/b"}));
    EXPECT_EQ(got.pause_min_secs, want.pause_min_secs);
    EXPECT_EQ(got.pause_max_secs, want.pause_max_secs);
    EXPECT_EQ(got.msg_limit, want.msg_limit);
    // The progress bar's total mirrors msg_limit, so it stays 0 when the limit is off.
    EXPECT_EQ(app_->progress_total, want.msg_limit);
    EXPECT_EQ(got.daily_limit, want.daily_limit);
    EXPECT_EQ(got.sent_today, want.sent_today);
    EXPECT_EQ(got.use_firefox, want.use_firefox);
    EXPECT_EQ(got.random_pause, want.random_pause);
    EXPECT_EQ(got.dedup, want.dedup);
  }
}

TEST_F(Avito, TheLedgerIsReadAgainAtEveryStart) {
  struct Step {
    const char* what;
    std::optional<std::string> file;  // none: no file
    std::set<std::string> contacted;
  };
  const Step steps[] = {
      {"no file", std::nullopt, {}},
      {"two sellers",
       "[\"https://www.avito.ru/user/a\", \"https://www.avito.ru/user/b\"]",
       {"https://avito.ru/user/a", "https://avito.ru/user/b"}},
      {"one added by hand, in another spelling",
       "[\"https://www.avito.ru/user/a\",\n \"https://www.avito.ru/user/b\", \"https://m.avito.ru/User/C/?src=item\"]",
       {"https://avito.ru/user/a", "https://avito.ru/user/b", "https://avito.ru/user/c"}},
  };
  ready();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The file is removed first, so the "no file" step really starts without one.
    fs::remove(ledger());
    if (s.file) test::write_file(ledger(), *s.file);
    fakes_.engines->avito_runs.clear();
    start();
    // The count shown on screen equals the number of distinct normalised sellers.
    EXPECT_EQ(app_->avito_contacted_count, s.contacted.size());
    EXPECT_TRUE(app_->running);
    EXPECT_EQ(engine_params().contacted, s.contacted);
  }
  // A broken file is never taken as empty: the start is refused (app_damaged_files_test).
  test::write_file(ledger(), "[\"https://www.avito.ru/user/a\",");
  // The previous step's start left running set; it is cleared by hand so the refusal can be
  // observed.
  app_->running = false;
  fakes_.engines->avito_runs.clear();
  start();
  EXPECT_FALSE(app_->running);
  EXPECT_TRUE(app_->last_error);
  // The pool is run anyway to prove that no job reaching the engine was queued.
  fakes_.threads->run();
  EXPECT_TRUE(fakes_.engines->avito_runs.empty());
}

TEST_F(Avito, AStartEmptiesTheJournalButWritesNoStartLine) {
  ready();
  app_->set_phones({"9001112233", "9004445566"});
  app_->phone_status = {R::Sent, R::Failed};
  app_->journal = {"прежняя строка"};
  app_->last_error = "прежняя ошибка";
  // Both flags are set beforehand; the start must clear them so the new worker is neither stopped
  // nor paused.
  app_->stop_flag->store(true);
  app_->pause_flag->store(true);
  app_->progress_current = 3;
  app_->progress_total = 7;
  app_->avito_limit_enabled = true;
  app_->avito_limit = 30;
  const int repaints = fakes_.repaints->now;

  start();

  EXPECT_TRUE(app_->journal.empty());
  EXPECT_FALSE(app_->show_journal);
  // No journal file for the day is created: the start writes no start line.
  EXPECT_FALSE(fs::exists(journal_file_path(data(), fakes_.clock->now())));
  EXPECT_FALSE(app_->last_error);
  EXPECT_TRUE(app_->running);
  EXPECT_FALSE(app_->stop_flag->load());
  EXPECT_FALSE(app_->pause_flag->load());
  EXPECT_EQ(app_->progress_current, 0u);
  // The progress total comes from the enabled limit of 30.
  EXPECT_EQ(app_->progress_total, 30u);
  EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Sent, R::Failed}));
  EXPECT_EQ(fakes_.threads->jobs.size(), 1u);
  EXPECT_GT(fakes_.repaints->now, repaints);

  // The clock moves two hours before the worker runs, yet the expected stamp shows the time when
  // start() was called.
  fakes_.clock->advance(std::chrono::hours(2));  // the stamp is the launch's
  fakes_.threads->run();
  EXPECT_EQ(fakes_.engines->stamps, std::vector<std::string>{"14_06_2025_10_30_"});
}

// ---- The worker

TEST_F(Avito, DriverLinesCarryTheAvitoPrefixAndStatusIsAskedSilently) {
  for (const bool chrome : {true, false}) {
    SCOPED_TRACE(chrome);
    // Fresh fake engines for each browser, so recorded calls and outputs start empty.
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fakes_.engines->driver_lines = {"Скачивание драйвера…", "Драйвер запущен"};
    fakes_.engines->journal_lines = {"Открываю категорию", "Отправлено: https://www.avito.ru/item/1"};
    fakes_.engines->avito_result = {
        {{"https://www.avito.ru/item/1", "https://www.avito.ru/user/z", "Отправлено", "10:31:00", true}},
        {"https://www.avito.ru/user/z"},
        std::nullopt};
    app_ = fakes_.create();
    app_->config.auto_manage_webdriver = true;
    app_->use_chrome = chrome;
    ready();
    start();
    const test::SentToUi sent = run_worker();

    // With auto driver management and a local address, the expected order is driver start, the
    // sleep recorded as 800, a /status query, and only then the engine.
    EXPECT_EQ(fakes_.engines->calls, (std::vector<std::string>{"driver", "sleep 800", "status", "avito"}));
    EXPECT_EQ(fakes_.engines->driver_urls,
              std::vector<std::string>{chrome ? "http://127.0.0.1:9515" : "http://127.0.0.1:4444"});
    EXPECT_EQ(fakes_.engines->driver_firefox, std::vector<bool>{!chrome});
    // Only driver lines carry the prefix; engine lines pass through unchanged, and nothing from
    // /status is logged.
    EXPECT_EQ(sent.logs, (std::vector<std::string>{"[драйвер] Скачивание драйвера…", "[драйвер] Драйвер запущен",
                                                   "Открываю категорию", "Отправлено: https://www.avito.ru/item/1"}));
    // An Avito run reports through exactly one avito message and no messenger "finished" message,
    // and that message is the last thing sent.
    EXPECT_TRUE(sent.finished.empty());
    ASSERT_EQ(sent.avito.size(), 1u);
    EXPECT_TRUE(sent.final_is_last);
    EXPECT_FALSE(sent.avito[0].error);
    EXPECT_EQ(sent.avito[0].records, fakes_.engines->avito_result.records);
    EXPECT_EQ(sent.avito[0].keys, std::vector<std::string>{"https://www.avito.ru/user/z"});
  }
}

TEST_F(Avito, StatusOutcomeIsNeverReported) {
  struct Case {
    const char* what;
    std::string url;
    bool auto_driver;
    core::Result<std::string> status;
    std::vector<std::string> calls;
  };
  // Whether /status answers or fails, nothing is logged and no error is raised. "localhost"
  // without a scheme counts as local, and a remote address skips both the driver and the status
  // query.
  const Case cases[] = {
      {"local, auto off, /status answers",
       "http://127.0.0.1",
       false,
       std::string("{\"value\":{\"ready\":true}}"),
       {"status", "avito"}},
      {"local, auto off, /status fails",
       "http://127.0.0.1",
       false,
       core::Result<std::string>(core::make_error("connection refused").context("GET /status")),
       {"status", "avito"}},
      {"local, auto on, /status fails",
       "localhost",
       true,
       core::Result<std::string>(core::make_error("connection refused").context("GET /status")),
       {"driver", "sleep 800", "status", "avito"}},
      {"remote, auto on: straight to the engine", "http://192.168.1.20:4444", true, std::string("ok"), {"avito"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fakes_.engines->status_result = c.status;
    fakes_.engines->journal_lines = {"строка движка"};
    app_ = fakes_.create();
    app_->config.webdriver_url = c.url;
    app_->config.auto_manage_webdriver = c.auto_driver;
    ready();
    start();
    const test::SentToUi sent = run_worker();
    EXPECT_EQ(fakes_.engines->calls, c.calls);
    // In every case the only log line is the engine's own.
    EXPECT_EQ(sent.logs, std::vector<std::string>{"строка движка"});
    ASSERT_EQ(sent.avito.size(), 1u);
    EXPECT_FALSE(sent.avito[0].error);
  }
}

TEST_F(Avito, TheWorkerSharesTheStatesFlagsAndDataFolder) {
  ready();
  start();
  // The flags are set after start but before the worker runs; the engine seeing true shows it
  // reads the same flag objects the app holds.
  app_->stop_flag->store(true);
  app_->pause_flag->store(true);
  fakes_.threads->run();
  EXPECT_EQ(fakes_.engines->stop_seen, std::vector<bool>{true});
  EXPECT_EQ(fakes_.engines->pause_seen, std::vector<bool>{true});
  // The engine gets the app's data folder.
  EXPECT_EQ(fakes_.engines->data_dirs, std::vector<fs::path>{data()});
}

TEST_F(Avito, SendsAfterTheStateIsGoneAreDroppedAndRepaintsStillAsked) {
  fakes_.engines->driver_lines = {"порт свободен"};
  fakes_.engines->journal_lines = {"первая", "вторая"};
  app_->config.auto_manage_webdriver = true;
  ready();
  start();
  ASSERT_EQ(fakes_.threads->jobs.size(), 1u);
  // The app is destroyed while its job is still queued; the worker must still run to the end, and
  // whatever it sends is dropped.
  app_.reset();
  const int before = fakes_.repaints->now;
  fakes_.threads->run();
  // The full call sequence still runs without the app.
  EXPECT_EQ(fakes_.engines->calls, (std::vector<std::string>{"driver", "sleep 800", "status", "avito"}));
  // One driver line, two journal lines, the final message: one request each.
  EXPECT_EQ(fakes_.repaints->now - before, 4);
}

}  // namespace
}  // namespace ostrel::gui::app
