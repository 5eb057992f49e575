// Starting a messenger broadcast headless: the risk warning, every refusal in its order, the
// items and parameters the engine gets, the run state reset, the retry, and the worker's
// provisioning, /status lines and its one final message.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <variant>

#include "app/journal.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/template.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/app/ui_messages.h"
#include "support/files/temp_dir.h"
#include "support/files/workbook_writer.h"
#include "support/runs/scripted_random.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using R = RecipientStatus;

// The day of the fixture's fake clock: a daily.toml counter under this key becomes sent_today (7
// in the first parameters case), while a counter under any other day, as the "2025-06-13" case
// shows, leaves sent_today at 0.
constexpr const char* kToday = "2025-06-14";  // the fake clock's day
// These texts are compared verbatim against the journal, the UI channel and last_error, so any
// change of wording in the application has to be repeated here.
constexpr const char* kStartLine = "▶ Запуск рассылки…";
// Written as the second start line only when config.persistent_browser_profile is on, which is why
// SetUp and use_draws turn the profile off.
constexpr const char* kProfileLine = "Постоянный профиль браузера включён — вход по QR запоминается между сессиями.";
constexpr const char* kNoWaitTemplate = "Выберите шаблон .xlsx для режима «Ждать ответа».";
constexpr const char* kNoTemplate = "Не выбран файл шаблона (.xlsx).";
constexpr const char* kNoMessage = "Введите текст сообщения.";
constexpr const char* kNoPhones = "Добавьте номера или импортируйте список.";
constexpr const char* kEmptyList =
    "Список получателей пуст. Проверьте файл шаблона — убедитесь что столбец A содержит номера телефонов.";
constexpr const char* kNoExclusions = "Укажите файл исключений.";
// The worker's /status lines appear only when the address is local;
// StatusLinesFollowTheAddressAndTheSetting shows that remote addresses skip both.
constexpr const char* kStatusCheck = "Проверка WebDriver (/status)…";
// The fake engine's default /status body after the worker's prefix; it is well under the 120
// characters at which the answer is cut.
constexpr const char* kStatusReady = "WebDriver готов: {\"value\":{\"ready\":true}}";

using test::write_book;

// One item as the engine gets it, comparable and printable.
struct Item {
  // phone and text mirror BroadcastItem; reply is reply_text, which only wait-for-reply runs fill.
  std::string phone, text;
  std::optional<std::string> reply;
  // delay is delay_secs and wait is wait_secs; both default to 0 so plain-mode expectations can
  // give just phone, text and reply.
  uint64_t delay = 0, wait = 0;
  // Field-by-field equality lets EXPECT_EQ compare whole item vectors, so item order is checked
  // too.
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.phone << ", " << i.text << ", " << (i.reply ? *i.reply : "<none>") << ", " << i.delay << ", "
            << i.wait << "}";
}

// Keeps the engine's item order, so comparisons of the result also check the order in which
// recipients are sent.
std::vector<Item> items_of(const automation::BroadcastParams& params) {
  std::vector<Item> out;
  for (const automation::BroadcastItem& i : params.items)
    out.push_back({i.phone, i.text, i.reply_text, i.delay_secs, i.wait_secs});
  return out;
}

// Used where only the chosen recipients matter, such as retries, and the texts and pauses would
// only add noise.
std::vector<std::string> phones_of(const automation::BroadcastParams& params) {
  std::vector<std::string> out;
  for (const automation::BroadcastItem& i : params.items) out.push_back(i.phone);
  return out;
}

// Builds on AppTest, which supplies app_, fakes_, dir_ and data(); the fakes record worker jobs
// and engine runs without running anything until a test calls fakes_.threads->run().
class Broadcast : public test::AppTest {
 protected:
  void SetUp() override {
    // Starting from the quiet config, with the profile off, so a start writes only kStartLine
    // unless a test turns the profile on.
    core::AppConfig config = test::quiet_config();
    config.persistent_browser_profile = false;
    build_app(config);
  }
  // The state again, with a launch randomness that answers these draws.
  void use_draws(std::vector<uint64_t> draws) {
    // Every draw the start makes is answered from this list in order, and rng_->asked records the
    // bound passed for each draw.
    rng_ = std::make_shared<test::ScriptedRandom>(std::move(draws));
    fakes_.random = rng_;
    // A new state is created after the random source is swapped, so the start uses the scripted
    // draws.
    app_ = fakes_.create();
    // Repeats SetUp's setting on the fresh state, so the journal holds no profile line.
    app_->config.persistent_browser_profile = false;
  }
  // The default message has no {a|b} groups, so a plain start asks the random source for nothing.
  void plain(std::vector<std::string> phones, std::string message = "Здравствуйте!") {
    app_->set_phones(std::move(phones));
    app_->message = std::move(message);
  }
  // Calls start_broadcast directly, as if the risk warning had been confirmed; request() takes the
  // path that may open the warning instead.
  void start() { app_->start_broadcast(fakes_.ui); }
  // A fresh state and engine record, its `messenger` broadcast of `phones` started with `text`
  // as the exclusions file.
  void start_excluding(Messenger messenger, std::vector<std::string> phones, const std::string& text) {
    // Clearing both records makes engine_params see only this start's run; in TheJournalSays test
    // the earlier cases' jobs are gone by the time it is called.
    fakes_.threads->jobs.clear();
    fakes_.engines->broadcasts.clear();
    app_ = fakes_.create();
    app_->messenger = messenger;
    plain(std::move(phones));
    app_->exclusions_enabled = true;
    // The file is always named Отказы.txt, which is the name the expected journal lines quote.
    app_->exclusions_path = core::path_to_utf8(dir_.write("Отказы.txt", text));
    start();
  }
  void request() { app_->request_start_broadcast(fakes_.ui); }
  // Runs the recorded worker threads and takes what they sent to the UI.
  test::SentToUi run_worker() {
    // The recorded worker jobs run synchronously on the test thread, so everything they send is
    // already in ui_rx when it is drained.
    fakes_.threads->run();
    return test::take_sent(app_->ui_rx);
  }
  // The parameters of the one engine run the recorded worker made.
  automation::BroadcastParams engine_params() {
    // Runs the worker first, since the engine record is filled only when the job runs, not at
    // start.
    fakes_.threads->run();
    // Reports a failure and returns default parameters when the engine ran zero or several times,
    // so the following comparisons fail instead of reading an empty vector.
    if (fakes_.engines->broadcasts.size() != 1) {
      ADD_FAILURE() << "engine runs: " << fakes_.engines->broadcasts.size();
      return {};
    }
    return fakes_.engines->broadcasts.front();
  }
  // The journal file for the fake clock's current moment; tests that move the clock get a
  // different file.
  fs::path journal_file() const { return journal_file_path(data(), fakes_.clock->now()); }
  // Three recipients whose numbers the template loaders give as A, B and C below.
  fs::path three_row_template() {
    // Row 1 is a header; the 11-digit numbers drop their leading 7 in the loaders' default mode,
    // giving kA, kB and kC, with delays of 1, 2 and 3 seconds.
    return write_book(dir_ / "шаблон.xlsx", {{std::string("Телефон"), std::string("Сообщение"), std::string("Пауза")},
                                             {std::string("79001112233"), std::string("первый"), 1.0},
                                             {std::string("79004445566"), std::string("второй"), 2.0},
                                             {std::string("79007778899"), std::string("третий"), 3.0}});
  }
  fs::path three_row_wait_template() {
    // Columns are phone, greeting, wait in minutes and follow-up, the layout the wait-for-reply
    // loader reads.
    return write_book(
        dir_ / "ожидание.xlsx",
        {{std::string("Телефон"), std::string("Приветствие"), std::string("Ожидание, мин"), std::string("Сообщение")},
         {std::string("79001112233"), std::string("привет 1"), 1.0, std::string("потом 1")},
         {std::string("79004445566"), std::string("привет 2"), 2.0, std::string("потом 2")},
         {std::string("79007778899"), std::string("привет 3"), 3.0, std::string("потом 3")}});
  }

  // Null until use_draws is called; kept here so a test can read asked after the run.
  std::shared_ptr<test::ScriptedRandom> rng_;
};

// Ten-digit forms: what the loaders produce from 79001112233 and the others when full-number mode
// is off.
const std::string kA = "9001112233", kB = "9004445566", kC = "9007778899";

// ---- Refusals

TEST_F(Broadcast, EveryRefusalInItsOrderChangesNothingButTheLastError) {
  // Never created, so loading it fails.
  const fs::path missing = dir_ / "нет.xlsx";
  // Semicolon-separated text under an .xlsx name, so the workbook reader refuses it.
  const fs::path not_a_book = dir_.write("сломан.xlsx", "Телефон;Сообщение\n79001234567;привет\n");
  // One row has a word in column A and one an empty A, so the workbook loads but yields no
  // recipient.
  const fs::path no_numbers = write_book(dir_ / "без номеров.xlsx", {{std::string("Телефон"), std::string("Сообщение")},
                                                                     {std::string("нет номера"), std::string("текст")},
                                                                     {{}, std::string("пустой A")}});
  // A valid workbook, so only the exclusions check is left to refuse that case.
  const fs::path good = three_row_template();
  const fs::path no_exclusions_file = dir_ / "исключения.txt";
  // ASCII blanks plus a no-break space and an ideographic space: a message of only these counts as
  // empty.
  const std::string blank = " \t\u00a0\u3000\n";

  struct Case {
    const char* what;
    std::function<void(OstrelApp&)> setup;
    std::string error;
  };
  // Each case also breaks a later check, so the error it expects shows which check comes first.
  const Case cases[] = {
      {"wait-for-reply without a workbook (template mode on too, message and phones valid)",
       [&](OstrelApp& a) {
         // With template mode and exclusions on as well, the wait-for-reply check still wins.
         a.wait_for_reply = true;
         a.use_template = true;
         a.exclusions_enabled = true;
       },
       kNoWaitTemplate},
      {"template mode without a workbook", [&](OstrelApp& a) { a.use_template = true; }, kNoTemplate},
      {"a message of blanks, even with no phones",
       [&](OstrelApp& a) {
         // The message check comes before the phone check, so an empty list is not what gets
         // reported.
         a.message = blank;
         a.clear_phones();
         a.exclusions_enabled = true;
       },
       kNoMessage},
      {"no phones", [&](OstrelApp& a) { a.clear_phones(); }, kNoPhones},
      {"template workbook that does not exist",
       [&](OstrelApp& a) {
         a.use_template = true;
         // A workbook that cannot be read is reported as "шаблон " followed by its path.
         a.template_path = core::path_to_utf8(missing);
       },
       "шаблон " + core::path_to_utf8(missing)},
      {"wait-for-reply workbook that is no workbook",
       [&](OstrelApp& a) {
         a.wait_for_reply = true;
         // Wait-for-reply reads template_path even though use_template is off.
         a.template_path = core::path_to_utf8(not_a_book);
       },
       "шаблон " + core::path_to_utf8(not_a_book)},
      {"template workbook without a usable number",
       [&](OstrelApp& a) {
         a.use_template = true;
         a.template_path = core::path_to_utf8(no_numbers);
         // An empty recipient list is reported before the missing exclusions file.
         a.exclusions_enabled = true;
       },
       kEmptyList},
      {"wait-for-reply workbook without a usable number",
       [&](OstrelApp& a) {
         a.wait_for_reply = true;
         a.template_path = core::path_to_utf8(no_numbers);
       },
       kEmptyList},
      {"exclusions on without a file, the items valid", [&](OstrelApp& a) { a.exclusions_enabled = true; },
       kNoExclusions},
      {"exclusions on without a file, template items valid",
       [&](OstrelApp& a) {
         a.use_template = true;
         // The template items are valid here, so exclusions-on-without-a-file is the only fault
         // left.
         a.template_path = core::path_to_utf8(good);
         a.exclusions_enabled = true;
       },
       kNoExclusions},
      {"an exclusions file that cannot be read",
       [&](OstrelApp& a) {
         a.exclusions_enabled = true;
         // The path is never written, which gives the long "не открывается" error with its path.
         a.exclusions_path = core::path_to_utf8(no_exclusions_file);
       },
       "Файл исключений " + core::path_to_utf8(no_exclusions_file) +
           " не открывается: такого файла нет — его переместили, переименовали или удалили; выберите файл "
           "исключений заново. Рассылка не запущена."},
      // A file the run would take as excluding nobody: words, or an Avito run's reject list.
      {"an exclusions file of which no line gives a number",
       [&](OstrelApp& a) {
         a.exclusions_enabled = true;
         // Carriage-return line ends; a header word and a time of day are not read as numbers.
         a.exclusions_path = core::path_to_utf8(dir_.write("отказы.txt", "Телефон\r17:05:20\r"));
       },
       "В файле исключений отказы.txt не найдено ни одного номера — рассылка не запущена. Проверьте, что выбран "
       "нужный файл."},
      {"an Avito reject list as the exclusions file",
       [&](OstrelApp& a) {
         a.exclusions_enabled = true;
         // The URL's digits are not read as a phone number, so the file excludes nobody and the
         // start is refused.
         a.exclusions_path = core::path_to_utf8(dir_.write(
             "Отказы_avito.txt", "https://www.avito.ru/moskva/telefony/iphone_3745671234\tНе удалось открыть чат\n"));
       },
       "В файле исключений Отказы_avito.txt не найдено ни одного номера — рассылка не запущена. Проверьте, что "
       "выбран нужный файл."},
  };
  // Each case starts from seeded non-default state and expects a refused start to change only
  // last_error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state per case, so one case's setup does not carry into the next.
    app_ = fakes_.create();
    plain({"9001234567", "9007654321"}, "Привет");
    app_->phone_status = {R::Sent, R::Failed};
    app_->journal = {"прежняя строка"};
    app_->last_error = "прежняя ошибка";
    app_->stop_flag->store(true);
    app_->pause_flag->store(true);
    app_->progress_current = 4;
    app_->progress_total = 9;
    // Profile on, so a start that got past the checks would add a journal line and the unchanged
    // journal would show it.
    app_->config.persistent_browser_profile = true;
    c.setup(*app_);
    // The repaint count is taken before the start; a refusal must not request a frame.
    const int repaints = fakes_.repaints->now;

    start();

    EXPECT_EQ(app_->last_error, c.error);
    EXPECT_FALSE(app_->running);
    EXPECT_EQ(app_->journal, std::vector<std::string>{"прежняя строка"});
    EXPECT_FALSE(app_->show_journal);
    EXPECT_TRUE(app_->stop_flag->load());
    EXPECT_TRUE(app_->pause_flag->load());
    EXPECT_EQ(app_->progress_current, 4u);
    EXPECT_EQ(app_->progress_total, 9u);
    // Checked only when non-empty, because the cases that call clear_phones also clear the
    // statuses.
    if (!app_->phone_status.empty()) {
      EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Sent, R::Failed}));
    }
    EXPECT_TRUE(fakes_.threads->jobs.empty());
    EXPECT_TRUE(test::take_sent(app_->ui_rx).logs.empty());
    EXPECT_EQ(fakes_.repaints->now, repaints);
    // A refusal writes no journal file to disk.
    EXPECT_FALSE(fs::exists(journal_file()));
  }
}

// ---- The risk warning

TEST_F(Broadcast, RequestOpensTheWarningOnlyForMoreThanOneRecipient) {
  const fs::path template_3 = three_row_template();
  const fs::path wait_3 = three_row_wait_template();
  // A single row with no header, which counts as one recipient.
  const fs::path one_row = write_book(dir_ / "один.xlsx", {{std::string("79001112233"), std::string("один")}});
  // Plain text, so the row count is 0 and the start then refuses it.
  const fs::path unreadable = dir_.write("не книга.xlsx", "просто текст");

  struct Case {
    const char* what;
    std::function<void(OstrelApp&)> setup;
    bool warning;
    // Set only for cases whose start is refused; the warning never opens for them.
    std::optional<std::string> error;  // when the start is refused
  };
  const Case cases[] = {
      {"dismissed for good: three phones start at once",
       [](OstrelApp& a) {
         // Dismissed in the settings: three recipients start at once, with no warning.
         a.config.ban_warning_dismissed = true;
         a.set_phones({kA, kB, kC});
       },
       false, std::nullopt},
      {"one phone", [](OstrelApp& a) { a.set_phones({kA}); }, false, std::nullopt},
      {"two phones",
       [](OstrelApp& a) {
         // More than one recipient is enough for the warning.
         a.set_phones({kA, kB});
       },
       true, std::nullopt},
      {"template of one row while three phones are listed",
       [&](OstrelApp& a) {
         a.set_phones({kA, kB, kC});
         a.use_template = true;
         // In template mode the workbook's rows are counted, not the listed phones, so 1 row means
         // no warning.
         a.template_path = core::path_to_utf8(one_row);
       },
       false, std::nullopt},
      {"template of three rows while one phone is listed",
       [&](OstrelApp& a) {
         a.set_phones({kA});
         a.use_template = true;
         // The reverse: one listed phone but three rows, so the warning opens.
         a.template_path = core::path_to_utf8(template_3);
       },
       true, std::nullopt},
      {"wait-for-reply workbook of three rows",
       [&](OstrelApp& a) {
         a.wait_for_reply = true;
         // No phones are set; the three workbook rows alone decide.
         a.template_path = core::path_to_utf8(wait_3);
       },
       true, std::nullopt},
      {"an unreadable workbook counts 0 and the start reports it",
       [&](OstrelApp& a) {
         a.set_phones({kA, kB, kC});
         a.use_template = true;
         // The unreadable book counts 0, the start runs at once and refuses with the template
         // error.
         a.template_path = core::path_to_utf8(unreadable);
       },
       false, "шаблон " + core::path_to_utf8(unreadable)},
      {"wait-for-reply without a workbook starts at once and reports it",
       [](OstrelApp& a) {
         a.set_phones({kA, kB, kC});
         // Without a workbook the count is 0, so the start happens at once and reports
         // kNoWaitTemplate.
         a.wait_for_reply = true;
       },
       false, kNoWaitTemplate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case, so no run started by an earlier case is taken as cut off.
    fs::remove(data() / "running_broadcast.json");  // the run before ended: nothing was cut off
    app_ = fakes_.create();
    fakes_.threads->jobs.clear();
    app_->message = "Привет";
    // Set beforehand: opening the warning resets it to false, while a direct start leaves it true.
    app_->ban_warning_dont_show = true;
    c.setup(*app_);

    request();

    EXPECT_EQ(app_->show_ban_warning, c.warning);
    if (c.warning) {
      EXPECT_FALSE(app_->ban_warning_dont_show);
      EXPECT_FALSE(app_->running);
      EXPECT_TRUE(fakes_.threads->jobs.empty());
      EXPECT_FALSE(app_->last_error);
      EXPECT_TRUE(app_->journal.empty());
    } else {
      EXPECT_TRUE(app_->ban_warning_dont_show);
      EXPECT_EQ(app_->last_error, c.error);
      // A start that passed every check runs; a refused one does not.
      EXPECT_EQ(app_->running, !c.error);
      // Exactly one worker job per accepted start.
      EXPECT_EQ(fakes_.threads->jobs.size(), c.error ? 0u : 1u);
    }
  }
}

// ---- Parameters

TEST_F(Broadcast, ParametersComeFromTheSettingsAndTheScreen) {
  // With full-number mode off the two numbers exclude 9001234567 and 9007654321; with it on they
  // keep their prefixes as written, 79001234567 and 89007654321; the word line excludes nobody.
  const fs::path exclusions = dir_.write("исключения.txt", "+7 900 123-45-67\n8 (900) 765-43-21\nне номер\n");
  // Never written; the parameters carry the path as set.
  const fs::path image = dir_ / "картинка.png";
  const fs::path wait_book = dir_ / "Templates/пример_ожидание.xlsx";
  // The example wait template gives the rows BothModeSwitchesOnMakeAWaitForReplyRun lists.
  ASSERT_TRUE(core::write_example_wait_template(wait_book).ok());

  struct Case {
    const char* what;
    std::function<void(OstrelApp&)> setup;
    // Nullopt means daily.toml is absent at start.
    std::optional<core::DailyCounter> daily;                // daily.toml written before the start
    // Items are left out here; the loop checks only their count against progress_total.
    std::function<automation::BroadcastParams()> expected;  // everything but the items
  };
  const Case cases[] = {
      {"Chrome, persistent profile, proxy with blanks, Telegram, exclusions",
       [&](OstrelApp& a) {
         auto& c = a.config;
         c.webdriver_url = "127.0.0.1";
         // The country code is passed on with its blanks.
         c.country_code = " 7 ";
         c.persistent_browser_profile = true;
         c.pause_min = 3;
         c.pause_max = 9;
         c.batch_pause_secs = 120;
         c.daily_limit = 50;
         c.batch_size = 4;
         c.window_enabled = true;
         c.window_from = 8;
         c.window_to = 20;
         a.use_chrome = true;
         a.proxy_enabled = true;
         a.proxy = " \u00a0socks5://10.0.0.1:1080\t";
         a.image_path = image;
         a.random_pause = false;
         a.check_only = true;
         a.messenger = Messenger::Telegram;
         a.exclusions_enabled = true;
         a.exclusions_path = core::path_to_utf8(exclusions);
       },
       core::DailyCounter{kToday, 7},
       [&] {
         automation::BroadcastParams p;
         p.webdriver_url = "http://127.0.0.1:9515";
         p.proxy = "socks5://10.0.0.1:1080";
         p.country_code = " 7 ";
         p.excluded = {"9001234567", "9007654321"};
         // With the profile on, the profile folder is data/BrowserProfile plus the browser's name.
         p.profile_dir = data() / "BrowserProfile" / "Chrome";
         p.image_path = image;
         p.pause_min_secs = 3;
         p.pause_max_secs = 9;
         p.batch_pause_secs = 120;
         p.daily_limit = 50;
         p.sent_today = 7;
         p.batch_size = 4;
         p.window_from = 8;
         p.window_to = 20;
         p.use_firefox = false;
         p.random_pause = false;
         p.check_only = true;
         p.window_enabled = true;
         p.messenger = core::MessengerKind::Telegram;
         return p;
       }},
      {"Firefox, persistent profile, proxy of blanks only, Max, full-number exclusions",
       [&](OstrelApp& a) {
         auto& c = a.config;
         c.webdriver_url = "localhost:9515";
         c.country_code = "375";
         c.persistent_browser_profile = true;
         c.vip_full_number_mode = true;
         a.use_chrome = false;
         a.proxy_enabled = true;
         // A proxy of blanks only means no proxy, though proxy_enabled is on.
         a.proxy = " \t\u00a0";
         a.messenger = Messenger::Max;
         a.exclusions_enabled = true;
         a.exclusions_path = core::path_to_utf8(exclusions);
       },
       std::nullopt,
       [&] {
         automation::BroadcastParams p;
         p.webdriver_url = "http://127.0.0.1:4444";
         p.country_code = "375";
         p.excluded = {"79001234567", "89007654321"};
         p.profile_dir = data() / "BrowserProfile" / "Firefox";
         // Not set in this case's setup: the expected pauses, batch pause and window are the
         // values the fresh state holds.
         p.pause_min_secs = 5;
         p.pause_max_secs = 15;
         p.batch_pause_secs = 300;
         p.use_firefox = true;
         p.vip_full_number_mode = true;
         p.random_pause = true;
         p.window_from = 9;
         p.window_to = 21;
         p.messenger = core::MessengerKind::Max;
         return p;
       }},
      {"remote address, no profile, proxy switched off, exclusions off, yesterday's counter, wait-for-reply",
       [&](OstrelApp& a) {
         // A remote address keeps its host and port; only the trailing slash is dropped.
         a.config.webdriver_url = "http://192.168.0.5:4444/";
         a.config.persistent_browser_profile = false;
         a.proxy_enabled = false;
         // The text stays, but with the switch off the engine gets no proxy.
         a.proxy = "http://proxy:3128";
         a.exclusions_enabled = false;
         // With exclusions off the missing file is never opened, so the start is not refused.
         a.exclusions_path = core::path_to_utf8(dir_ / "нет такого.txt");
         a.wait_for_reply = true;
         a.template_path = core::path_to_utf8(wait_book);
         a.messenger = Messenger::WhatsApp;
       },
       core::DailyCounter{"2025-06-13", 9},
       [&] {
         automation::BroadcastParams p;
         p.webdriver_url = "http://192.168.0.5:4444";
         // The country code is not set in this case, so this is the fresh state's value.
         p.country_code = "7";
         p.pause_min_secs = 5;
         p.pause_max_secs = 15;
         p.batch_pause_secs = 300;
         p.random_pause = true;
         p.window_from = 9;
         p.window_to = 21;
         p.wait_for_reply = true;
         p.messenger = core::MessengerKind::WhatsApp;
         return p;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(data() / "daily.toml");
    // Each case starts from its own daily.toml or none.
    if (c.daily) test::write_file(data() / "daily.toml", *c.daily->to_toml());
    fakes_.engines->broadcasts.clear();
    app_ = fakes_.create();
    // The phones are used only where the case is not in wait-for-reply mode, which takes its items
    // from the workbook.
    plain({"9001234567", "9005554433"}, "Привет");
    c.setup(*app_);

    start();
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    const automation::BroadcastParams got = engine_params();
    const automation::BroadcastParams want = c.expected();

    EXPECT_EQ(got.webdriver_url, want.webdriver_url);
    EXPECT_EQ(got.proxy, want.proxy);
    EXPECT_EQ(got.country_code, want.country_code);
    // Checked as containment plus emptiness, so extra entries in got.excluded do not fail the
    // test.
    for (const std::string& refuser : want.excluded) EXPECT_TRUE(got.excluded.contains(refuser)) << refuser;
    EXPECT_EQ(got.excluded.empty(), want.excluded.empty());
    EXPECT_EQ(got.profile_dir, want.profile_dir);
    EXPECT_EQ(got.image_path, want.image_path);
    EXPECT_EQ(got.pause_min_secs, want.pause_min_secs);
    EXPECT_EQ(got.pause_max_secs, want.pause_max_secs);
    EXPECT_EQ(got.batch_pause_secs, want.batch_pause_secs);
    EXPECT_EQ(got.daily_limit, want.daily_limit);
    EXPECT_EQ(got.sent_today, want.sent_today);
    EXPECT_EQ(got.batch_size, want.batch_size);
    EXPECT_EQ(got.window_from, want.window_from);
    EXPECT_EQ(got.window_to, want.window_to);
    EXPECT_EQ(got.use_firefox, want.use_firefox);
    EXPECT_EQ(got.vip_full_number_mode, want.vip_full_number_mode);
    EXPECT_EQ(got.random_pause, want.random_pause);
    EXPECT_EQ(got.check_only, want.check_only);
    EXPECT_EQ(got.window_enabled, want.window_enabled);
    EXPECT_EQ(got.wait_for_reply, want.wait_for_reply);
    EXPECT_EQ(got.messenger, want.messenger);
    // progress_total at start equals the number of items handed to the engine.
    EXPECT_EQ(got.items.size(), app_->progress_total);
  }
}

TEST_F(Broadcast, MessengerNumbersAreTranslatedForTheEngine) {
  struct Case {
    Messenger chosen;
    core::MessengerKind engine;
    // Pins each engine enum's integer value: WhatsApp 0, Max 1, Telegram 2.
    int number;
  };
  const Case cases[] = {{Messenger::WhatsApp, core::MessengerKind::WhatsApp, 0},
                        {Messenger::Telegram, core::MessengerKind::Telegram, 2},
                        {Messenger::Max, core::MessengerKind::Max, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.chosen));
    fakes_.engines->broadcasts.clear();
    plain({kA});
    app_->messenger = c.chosen;
    start();
    const automation::BroadcastParams got = engine_params();
    EXPECT_EQ(got.messenger, c.engine);
    EXPECT_EQ(static_cast<int>(got.messenger), c.number);
  }
}

// ---- Items

TEST_F(Broadcast, PlainItemsAreTheListAsStoredEachWithItsOwnVariants) {
  // Two {a|b} groups per recipient, one draw each: 0,1 gives "Привет, коллега! ", 1,0 gives
  // "Здравствуйте, друг! " and 1,1 gives "Здравствуйте, коллега! ".
  use_draws({0, 1, 1, 0, 1, 1});
  // Plain items keep each phone as typed, including a user name, and keep the message's trailing
  // space.
  plain({"+7 (900) 111-22-33", "@durov_ru", kC}, "{Привет|Здравствуйте}, {друг|коллега}! ");
  start();
  EXPECT_EQ(items_of(engine_params()), (std::vector<Item>{{"+7 (900) 111-22-33", "Привет, коллега! ", std::nullopt},
                                                          {"@durov_ru", "Здравствуйте, друг! ", std::nullopt},
                                                          {kC, "Здравствуйте, коллега! ", std::nullopt}}));
  // Every draw is asked with bound 2, the number of variants in its group.
  EXPECT_EQ(rng_->asked, (std::vector<uint64_t>{2, 2, 2, 2, 2, 2}));
}

TEST_F(Broadcast, TemplateItemsComeFromTheWorkbookRows) {
  // {{4}} is replaced by column 4; the empty pause cell gives delay 0, and the row with no number
  // is skipped.
  const fs::path book = write_book(
      dir_ / "шаблон.xlsx",
      {{std::string("Телефон"), std::string("Сообщение"), std::string("Пауза, сек"), std::string("Имя")},
       {std::string("79001234567"), std::string("{Добрый день|Здравствуйте}, {{4}}!"), 5.0, std::string("Анна")},
       {std::string("+7 900 765-43-21"), std::string("Привет, {{4}}"), {}, std::string("Олег")},
       {std::string("нет номера"), std::string("пропуск")}});
  struct Case {
    bool full_numbers;
    std::vector<Item> expected;
  };
  const Case cases[] = {
      {false,
       {{"9001234567", "Здравствуйте, Анна!", std::nullopt, 5, 0}, {"9007654321", "Привет, Олег", std::nullopt, 0, 0}}},
      {true,
       {{"79001234567", "Здравствуйте, Анна!", std::nullopt, 5, 0},
        {"79007654321", "Привет, Олег", std::nullopt, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full_numbers);
    fakes_.engines->broadcasts.clear();
    // Called per case, so the state is recreated each time; only row 1 has a variant group, so one
    // draw of 1 picks "Здравствуйте".
    use_draws({1});
    // Full-number mode keeps 11 digits: "+7 900 765-43-21" becomes 79007654321.
    app_->config.vip_full_number_mode = c.full_numbers;
    app_->use_template = true;
    app_->template_path = core::path_to_utf8(book);
    start();
    EXPECT_EQ(items_of(engine_params()), c.expected);
    EXPECT_EQ(rng_->asked, std::vector<uint64_t>{2});
  }
}

TEST_F(Broadcast, WaitForReplyItemsDrawTheGreetingBeforeTheFollowUp) {
  const fs::path book = write_book(
      dir_ / "ожидание.xlsx",
      {{std::string("Телефон"), std::string("Приветствие"), std::string("Ожидание, мин"), std::string("Сообщение")},
       {std::string("79001234567"), std::string("{Привет|Здравствуйте}!"), 1.5,
        std::string("{Спасибо|Благодарю} за ответ")},
       {std::string("79007654321"), std::string("{Привет|Здравствуйте}!"), std::string("10"),
        std::string("{Спасибо|Благодарю} за ответ")}});
  // The greeting is drawn before the follow-up: row 1 gets 1,0 for Здравствуйте and Спасибо, row 2
  // gets 0,1 for Привет and Благодарю.
  use_draws({1, 0, 0, 1});
  app_->wait_for_reply = true;
  app_->template_path = core::path_to_utf8(book);
  start();
  // Wait minutes become seconds: 1.5 gives 90 and the text "10" gives 600.
  EXPECT_EQ(items_of(engine_params()), (std::vector<Item>{{"9001234567", "Здравствуйте!", "Спасибо за ответ", 0, 90},
                                                          {"9007654321", "Привет!", "Благодарю за ответ", 0, 600}}));
  EXPECT_EQ(rng_->asked, (std::vector<uint64_t>{2, 2, 2, 2}));
}

TEST_F(Broadcast, BothModeSwitchesOnMakeAWaitForReplyRun) {
  const fs::path book = dir_ / "Templates/пример_ожидание.xlsx";
  ASSERT_TRUE(core::write_example_wait_template(book).ok());
  app_->use_template = true;
  app_->wait_for_reply = true;
  // Wait-for-reply takes precedence when both switches are on.
  app_->template_path = core::path_to_utf8(book);
  start();
  const automation::BroadcastParams params = engine_params();
  EXPECT_TRUE(params.wait_for_reply);
  EXPECT_EQ(
      items_of(params),
      (std::vector<Item>{{"9001234567", "Здравствуйте! Это компания ЗорвикКофе 👋",
                          "Спасибо, что откликнулись! Держите промокод на скидку 15%: ЗОРВИК15", 0, 600},
                         {"9007654321", "Привет! У нас для вас хорошая новость 🎉",
                          "Рады, что ответили! Подробности акции: https://zorvik-coffee.example/akciya", 0, 300}}));
}

// ---- Run state

TEST_F(Broadcast, StatusesAtStartByMode) {
  // Two rows with no header, so wait-for-reply counts two recipients.
  const fs::path book =
      write_book(dir_ / "два.xlsx", {{std::string("79001112233"), std::string("a"), 1.0, std::string("b")},
                                     {std::string("79004445566"), std::string("c"), 1.0, std::string("d")}});
  struct Case {
    const char* what;
    bool use_template, wait_for_reply;
    std::vector<R> expected;
  };
  // Wait-for-reply marks as many leading statuses as the workbook has rows (two of three);
  // template mode leaves the statuses as they were.
  const Case cases[] = {
      {"plain: every listed phone in progress", false, false, {R::InProgress, R::InProgress, R::InProgress}},
      {"wait-for-reply: as many as the workbook's rows", false, true, {R::InProgress, R::InProgress, R::Pending}},
      {"template: untouched", true, false, {R::Sent, R::Failed, R::Pending}},
      {"both switches: template mode is on, untouched", true, true, {R::Sent, R::Failed, R::Pending}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_ = fakes_.create();
    plain({kA, kB, kC});
    app_->phone_status = {R::Sent, R::Failed, R::Pending};
    app_->use_template = c.use_template;
    app_->wait_for_reply = c.wait_for_reply;
    app_->template_path = core::path_to_utf8(book);
    start();
    ASSERT_TRUE(app_->running);
    EXPECT_EQ(app_->phone_status, c.expected);
  }
}

TEST_F(Broadcast, AStartResetsTheRunStateAndWritesItsStartLines) {
  // Runs once without and once with the persistent profile, whose start adds the profile line.
  for (const bool profile : {false, true}) {
    SCOPED_TRACE(profile);
    // Each round checks the journal file from scratch, so the previous round's file is removed.
    fs::remove(journal_file());
    fs::remove(data() / "running_broadcast.json");  // the run before ended: nothing was cut off
    app_ = fakes_.create();
    app_->config.persistent_browser_profile = profile;
    plain({kA, kB, kC});
    app_->journal = {"прежняя строка"};
    app_->last_error = "прежняя ошибка";
    app_->stop_flag->store(true);
    app_->pause_flag->store(true);
    app_->progress_current = 2;
    app_->progress_total = 9;
    // Cleared so the job count below is this start's alone.
    fakes_.threads->jobs.clear();
    const int repaints = fakes_.repaints->now;

    start();

    std::vector<std::string> lines{kStartLine};
    if (profile) lines.push_back(kProfileLine);
    EXPECT_EQ(app_->journal, lines);
    EXPECT_FALSE(app_->last_error);
    EXPECT_TRUE(app_->running);
    EXPECT_TRUE(app_->show_journal);
    EXPECT_FALSE(app_->stop_flag->load());
    EXPECT_FALSE(app_->pause_flag->load());
    EXPECT_EQ(app_->progress_current, 0u);
    EXPECT_EQ(app_->progress_total, 3u);
    EXPECT_EQ(fakes_.threads->jobs.size(), 1u);
    // The start requests at least one repaint.
    EXPECT_GT(fakes_.repaints->now, repaints);
    std::string file;
    // Each file line is the fake clock's time, " : " and the text.
    for (const std::string& line : lines) file += "10:30:15 : " + line + "\n";
    EXPECT_EQ(test::read_all(journal_file()), file);
    // Starting only records the job; the engine is untouched until the job runs.
    EXPECT_TRUE(fakes_.engines->calls.empty());  // the worker has not run yet
  }
}

TEST_F(Broadcast, TheJournalSaysHowManyOfTheListTheExclusionsFileExcluded) {
  // The program's own per-send reject file, with Macintosh line ends. The count is of this
  // list's recipients that the file spares, whatever else the file holds.
  const std::string five =
      "17:05:20 , 9001112233\r17:05:31 , +7 900 444-55-66\r17:05:40 , 9001112201\r9001112202\r"
      "9001112203\r";
  // The count covers only listed recipients the file names: kA and kB against the five-line file
  // give 2, a list of just kC gives 0, and the six-entry list gives 5, its "+7 (900) 111-22-33"
  // matching the first line; the noun form follows the number.
  const struct {
    std::vector<std::string> list;
    std::string text;
    std::string line;
  } cases[] = {
      {{kA, kB, kC}, "17:05:20 , 9001112233\r", "Исключено 1 номер по файлу Отказы.txt"},
      {{kA, kB, kC}, "17:05:20 , 9001112233\r17:05:31 , +7 900 444-55-66\r", "Исключено 2 номера по файлу Отказы.txt"},
      {{kA, kB, kC}, five, "Исключено 2 номера по файлу Отказы.txt"},
      {{kC}, five, "Исключено 0 номеров по файлу Отказы.txt"},
      {{"+7 (900) 111-22-33", kB, "9001112201", "9001112202", "9001112203", kC},
       five,
       "Исключено 5 номеров по файлу Отказы.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each call builds a fresh state and clears the earlier jobs.
    start_excluding(Messenger::WhatsApp, c.list, c.text);
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    EXPECT_EQ(app_->journal, (std::vector<std::string>{kStartLine, c.line}));
  }
  // After the loop only the last case's job remains, whose file names five numbers.
  const automation::BroadcastParams got = engine_params();
  EXPECT_EQ(got.excluded.size(), 5u);
  EXPECT_TRUE(got.excluded.contains(kA));
  EXPECT_TRUE(got.excluded.contains(kB));
}

TEST_F(Broadcast, TheExclusionsFileSparesEveryoneItNamesAndSaysWhichLinesNamedNoOne) {
  const struct {
    const char* what;
    Messenger messenger;
    std::vector<std::string> list;
    std::string text;
    std::string line;
    std::set<std::string> excluded;
  } cases[] = {
      {"Telegram: a number and two user names",
       Messenger::Telegram,
       {"@Ivan_Petrov", "durov_fan", "+7 900 111-22-33", "@maria"},
       "8 900 111 22 33\n@ivan_petrov\nhttps://t.me/Durov_Fan\n",
       "Исключено 3 номера по файлу Отказы.txt",
       {"9001112233", "@ivan_petrov", "@durov_fan"}},
      {"WhatsApp: a sheet with two phone columns, saved by Excel as tab-delimited text",
       Messenger::WhatsApp,
       {kA, kB, kC},
       "\xC8\xEC\xFF\t\xD2\xE5\xEB\xE5\xF4\xEE\xED\t\xD2\xE5\xEB\xE5\xF4\xEE\xED 2\r\n"
       "\xCF\xB8\xF2\xF0\t+7 (900) 111-22-33\t8 900 444 55 66\r\n",
       "Исключено 2 номера по файлу Отказы.txt, по столбцам «Телефон», «Телефон 2»",
       {kA, kB}},
      {"Telegram: a refusers' table read by its columns, a row without anyone told",
       Messenger::Telegram,
       {"@maria", "+7 900 111-22-33", "@oleg_s"},
       "Имя;Телефон;Telegram;ИНН\nMaria;+7 900 111-22-33;;7701234567\nОлег;;@oleg_s;\nПётр;;;\n",
       "Исключено 3 номера по файлу Отказы.txt, по столбцам «Имя», «Телефон», «Telegram»; 1 строка файла без номера "
       "и имени",
       {"9001112233", "@oleg_s", "@maria", "7701234567"}},
      {"WhatsApp: user names and words are no one",
       Messenger::WhatsApp,
       {kA, kB},
       "9001112233\n@ivan_petrov\nнет\nне писать\n",
       "Исключено 1 номер по файлу Отказы.txt; 3 строки файла без номера",
       {kA}},
      {"Telegram: lines without anyone",
       Messenger::Telegram,
       {"@ivan"},
       "@ivan\n550 5.1.1 User unknown\n",
       "Исключено 1 номер по файлу Отказы.txt; 1 строка файла без номера и имени",
       {"@ivan"}},
  };
  // Only membership is checked, so other entries the engine gets from the file are allowed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_excluding(c.messenger, c.list, c.text);
    ASSERT_FALSE(app_->last_error) << *app_->last_error;
    EXPECT_EQ(app_->journal, (std::vector<std::string>{kStartLine, c.line}));
    const automation::BroadcastParams got = engine_params();
    // Telegram names are lowercased with an @ in front, and a t.me link gives the same form,
    // "@durov_fan".
    for (const std::string& refuser : c.excluded) EXPECT_TRUE(got.excluded.contains(refuser)) << refuser;
  }
}

TEST_F(Broadcast, TheRunStampIsTheLocalMinuteOfTheLaunch) {
  struct Case {
    core::SystemTime at;
    const char* stamp;
  };
  const Case cases[] = {
      {test::local_moment(2025, 6, 14, 10, 30, 15), "14_06_2025_10_30_"},
      {test::local_moment(2024, 1, 2, 3, 4, 59), "02_01_2024_03_04_"},
      {test::local_moment(2025, 12, 31, 23, 59, 0), "31_12_2025_23_59_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    fakes_.engines->stamps.clear();
    // The stamp is the local day, month, year, hour and minute, each with two digits except the
    // year, and a trailing underscore; seconds are dropped.
    fakes_.clock->set(c.at);
    plain({kA});
    start();
    // Moving the clock 30 hours before the job runs shows the stamp is fixed at launch.
    fakes_.clock->advance(std::chrono::hours(30));  // the worker runs later; the stamp is the launch's
    fakes_.threads->run();
    EXPECT_EQ(fakes_.engines->stamps, std::vector<std::string>{c.stamp});
  }
}

// ---- Retry

TEST_F(Broadcast, RetryWithNothingFailedDoesNothing) {
  plain({kA, kB});
  // With no failed numbers the retry leaves everything as it was.
  app_->retry_failed(fakes_.ui);
  EXPECT_EQ(app_->phones, (std::vector<std::string>{kA, kB}));
  EXPECT_TRUE(app_->journal.empty());
  EXPECT_FALSE(app_->show_ban_warning);
  EXPECT_FALSE(app_->running);
  EXPECT_TRUE(fakes_.threads->jobs.empty());
}

TEST_F(Broadcast, RetryPutsTheFailedNumbersBackAndStartsAgain) {
  plain({kA, kB, kC});
  // Duplicates are removed and first order kept: {kA, kC}; the journal line still counts 3, the
  // size before that.
  app_->failed_phones = {kA, kC, kA};
  app_->retry_failed(fakes_.ui);

  EXPECT_TRUE(app_->failed_phones.empty());
  EXPECT_EQ(app_->phones, (std::vector<std::string>{kA, kC}));
  // The retried list starts with each status Pending.
  EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Pending, R::Pending}));
  // Two recipients: the warning stands before the start.
  EXPECT_TRUE(app_->show_ban_warning);
  EXPECT_FALSE(app_->running);
  EXPECT_EQ(app_->journal, std::vector<std::string>{"Повтор по неудачным: 3 номеров"});

  // The start replaces the in-memory journal, but the file keeps the retry line ahead of the start
  // line.
  start();  // the warning confirmed
  EXPECT_EQ(app_->journal, std::vector<std::string>{kStartLine});
  EXPECT_EQ(test::read_all(journal_file()),
            std::string("10:30:15 : Повтор по неудачным: 3 номеров\n10:30:15 : ") + kStartLine + "\n");
  EXPECT_EQ(phones_of(engine_params()), (std::vector<std::string>{kA, kC}));
}

TEST_F(Broadcast, RetryFromAWorkbookTakesOnlyTheFailedRows) {
  const fs::path broadcast_book = three_row_template();
  const fs::path wait_book = three_row_wait_template();
  struct Case {
    const char* what;
    bool use_template, wait_for_reply;
    fs::path book;
  };
  const Case cases[] = {{"template", true, false, broadcast_book}, {"wait-for-reply", false, true, wait_book}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_ = fakes_.create();
    fakes_.engines->broadcasts.clear();
    fakes_.threads->jobs.clear();
    app_->use_template = c.use_template;
    app_->wait_for_reply = c.wait_for_reply;
    app_->template_path = core::path_to_utf8(c.book);

    // One failed number of three rows: counted as one, so no warning.
    app_->failed_phones = {kB};
    // One failed number counts as one recipient, so no warning and the start happens at once.
    app_->retry_failed(fakes_.ui);
    EXPECT_FALSE(app_->show_ban_warning);
    ASSERT_TRUE(app_->running);
    EXPECT_EQ(phones_of(engine_params()), std::vector<std::string>{kB});
    // Reset by hand, because the job never runs to finish the run and a retry needs running off.
    app_->running = false;

    // Two failed numbers: the warning counts two; its confirmation sends to those two only.
    fakes_.engines->broadcasts.clear();
    // The engine gets the workbook's rows in workbook order, kA before kC, not the order of
    // failed_phones.
    app_->failed_phones = {kC, kA};
    app_->retry_failed(fakes_.ui);
    EXPECT_TRUE(app_->show_ban_warning);
    EXPECT_FALSE(app_->running);
    start();
    EXPECT_EQ(phones_of(engine_params()), (std::vector<std::string>{kA, kC}));
    app_->running = false;

    // A normal start after the list changed takes the whole workbook again.
    fakes_.engines->broadcasts.clear();
    // Changing the list ends the retry selection, so the next start takes every row of the
    // workbook.
    app_->add_phone("9990001122");
    start();
    EXPECT_EQ(phones_of(engine_params()), (std::vector<std::string>{kA, kB, kC}));
  }
}

// ---- The worker

TEST_F(Broadcast, LocalAddressWithAutoDriverProvisionsWaitsAsksStatusThenRuns) {
  for (const bool chrome : {true, false}) {
    SCOPED_TRACE(chrome);
    fakes_.engines->calls.clear();
    fakes_.engines->driver_urls.clear();
    fakes_.engines->driver_firefox.clear();
    // Each provisioning line reaches the UI with the "[перед рассылкой] " prefix.
    fakes_.engines->driver_lines = {"Скачивание драйвера…", "Драйвер запущен на порту"};
    fakes_.engines->journal_lines = {"[1/1] " + kA, "Отправлено: " + kA};
    app_ = fakes_.create();
    app_->config.auto_manage_webdriver = true;
    app_->use_chrome = chrome;
    plain({kA});
    start();
    const test::SentToUi sent = run_worker();

    // Provisioning, an 800 ms wait, then /status, and only after that the engine.
    EXPECT_EQ(fakes_.engines->calls, (std::vector<std::string>{"driver", "sleep 800", "status", "broadcast"}));
    // The local driver address depends on the browser: port 9515 for Chrome, 4444 for Firefox.
    EXPECT_EQ(fakes_.engines->driver_urls,
              std::vector<std::string>{chrome ? "http://127.0.0.1:9515" : "http://127.0.0.1:4444"});
    EXPECT_EQ(fakes_.engines->driver_firefox, std::vector<bool>{!chrome});
    EXPECT_EQ(sent.logs, (std::vector<std::string>{"[перед рассылкой] Скачивание драйвера…",
                                                   "[перед рассылкой] Драйвер запущен на порту", kStatusCheck,
                                                   kStatusReady, "[1/1] " + kA, "Отправлено: " + kA}));
    // Exactly one final message, sent after every log line.
    ASSERT_EQ(sent.finals(), 1u);
    ASSERT_EQ(sent.finished.size(), 1u);
    EXPECT_TRUE(sent.final_is_last);
    EXPECT_FALSE(sent.finished[0].error);
  }
}

TEST_F(Broadcast, TheWorkersLinesReachTheJournalUnchanged) {
  fakes_.engines->driver_lines = {"порт 9515 свободен"};
  // A tab and trailing spaces must survive to the journal unchanged.
  fakes_.engines->journal_lines = {"[1/2] " + kA, "Отправлено: " + kA, "строка «как есть»\tс табуляцией  "};
  // One delivery, for kA: kA becomes Sent and kB stays Pending.
  fakes_.engines->broadcast_result = std::vector<core::DeliveryRecord>{{kA, "", "10:31:00", true}};
  app_->config.auto_manage_webdriver = true;
  plain({kA, kB});
  start();
  fakes_.threads->run();
  // pump moves what the worker sent into the journal and ends the run.
  app_->pump(fakes_.ui);

  ASSERT_GE(app_->journal.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(app_->journal.begin(), app_->journal.begin() + 7),
            (std::vector<std::string>{kStartLine, "[перед рассылкой] порт 9515 свободен", kStatusCheck, kStatusReady,
                                      "[1/2] " + kA, "Отправлено: " + kA, "строка «как есть»\tс табуляцией  "}));
  EXPECT_FALSE(app_->running);
  EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Sent, R::Pending}));
}

TEST_F(Broadcast, StatusLinesFollowTheAddressAndTheSetting) {
  struct Case {
    const char* what;
    std::string url;
    bool auto_driver;
    std::vector<std::string> calls;
    std::vector<std::string> logs;
  };
  // A remote address skips provisioning and /status even with auto management on; a local one with
  // auto off asks /status only.
  const Case cases[] = {
      {"remote address, auto on: straight to the engine", "http://192.168.1.20:4444", true, {"broadcast"}, {}},
      {"remote host name", "https://grid.example.com:4444/wd/hub", true, {"broadcast"}, {}},
      {"local address, auto off: /status without provisioning",
       "http://127.0.0.1:9515",
       false,
       {"status", "broadcast"},
       {kStatusCheck, kStatusReady}},
      {"localhost, auto off", "localhost", false, {"status", "broadcast"}, {kStatusCheck, kStatusReady}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes_.engines->calls.clear();
    // Text that must never show; its absence from the logs proves no provisioning happened.
    fakes_.engines->driver_lines = {"не должно попасть"};
    app_ = fakes_.create();
    app_->config.webdriver_url = c.url;
    app_->config.auto_manage_webdriver = c.auto_driver;
    plain({kA});
    start();
    const test::SentToUi sent = run_worker();
    EXPECT_EQ(fakes_.engines->calls, c.calls);
    EXPECT_EQ(sent.logs, c.logs);
    EXPECT_EQ(sent.finished.size(), 1u);
  }
}

TEST_F(Broadcast, StatusAnswerIsCutTo120CharactersAndAFailureOnlyWarns) {
  std::string long_answer;
  // Each Cyrillic letter is two UTF-8 bytes, so the cut is in characters: 24 groups of five give
  // 120.
  for (int i = 0; i < 100; ++i) long_answer += "абвгд";  // 500 characters, 1000 bytes
  std::string first_120;
  for (int i = 0; i < 24; ++i) first_120 += "абвгд";

  struct Case {
    const char* what;
    core::Result<std::string> answer;
    std::string line;
  };
  const Case cases[] = {
      {"500 characters", long_answer, "WebDriver готов: " + first_120},
      {"exactly 120", first_120, "WebDriver готов: " + first_120},
      {"short", std::string("ok"), "WebDriver готов: ok"},
      {"a failure",
       core::Result<std::string>(core::make_error("connection refused").context("GET http://127.0.0.1:9515/status")),
       "Предупреждение /status: GET http://127.0.0.1:9515/status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes_.engines->calls.clear();
    fakes_.engines->status_result = c.answer;
    app_ = fakes_.create();
    plain({kA});
    start();
    const test::SentToUi sent = run_worker();
    EXPECT_EQ(sent.logs, (std::vector<std::string>{kStatusCheck, c.line}));
    EXPECT_EQ(fakes_.engines->calls, (std::vector<std::string>{"status", "broadcast"}));
    ASSERT_EQ(sent.finished.size(), 1u);
    EXPECT_FALSE(sent.finished[0].error);
  }
}

TEST_F(Broadcast, TheWorkerSharesTheStatesFlagsAndDataFolder) {
  plain({kA});
  start();
  // The run controls act on the started worker through the two flags.
  app_->stop_flag->store(true);
  app_->pause_flag->store(true);
  fakes_.threads->run();
  EXPECT_EQ(fakes_.engines->stop_seen, std::vector<bool>{true});
  EXPECT_EQ(fakes_.engines->pause_seen, std::vector<bool>{true});
  // The engine gets the state's data folder.
  EXPECT_EQ(fakes_.engines->data_dirs, std::vector<fs::path>{data()});
}

TEST_F(Broadcast, SendsAfterTheStateIsGoneAreDroppedAndRepaintsStillAsked) {
  fakes_.engines->journal_lines = {"[1/1] " + kA, "Отправлено: " + kA};
  plain({kA});
  start();
  ASSERT_EQ(fakes_.threads->jobs.size(), 1u);
  // The state is destroyed before the worker runs; its sends are dropped, but each still requests
  // a repaint.
  app_.reset();
  const int before = fakes_.repaints->now;
  fakes_.threads->run();
  EXPECT_EQ(fakes_.engines->calls, (std::vector<std::string>{"status", "broadcast"}));
  // Two /status lines, two journal lines, the final message: one request each.
  EXPECT_EQ(fakes_.repaints->now - before, 5);
}

}  // namespace
}  // namespace ostrel::gui::app
