// The broadcast loop's logic over an in-process session and scripted page dialogues: login
// waits, the gates before each recipient, attempts, journal lines, files, pauses, records.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/messenger_sites.h"
#include "automation/run_loops.h"
#include "core/daily.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/import.h"
#include "core/record_outcome.h"
#include "support/files/temp_dir.h"
#include "support/runs/broadcast_run.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/runs/scripted_random.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using gui::automation::SendOutcome;
using Lines = std::vector<std::string>;

using broadcast_run::FakeSession;
using broadcast_run::item;
using broadcast_run::LoopRun;
using broadcast_run::ScriptedDialogues;

// Builds an expected record with the time the loop stamps under the test clock's default hour. The
// stamp follows the pacing's local hour, as the 20:00:00 reject lines further down show.
core::DeliveryRecord rec(std::string phone, std::string comment, bool sent) {
  return {std::move(phone), std::move(comment), "12:00:00", sent};
}

// The record of a recipient the run ended before.
core::DeliveryRecord not_reached(std::string phone, std::string_view reason) {
  // The comment is the fixed prefix followed by the reason, such as kStopped or a dialogue's error
  // text.
  return {std::move(phone), fmt::format("Очередь не дошла: {}", reason), "12:00:00", false};
}
// The reason given to every recipient left over when the user stops the run.
constexpr std::string_view kStopped = "остановлено пользователем";

// One row per messenger gives the login page, the session line, the first waiting line, and the
// timeout and stop errors.
TEST(BroadcastLoopTest, LoginWaitOfEachMessenger) {
  const struct {
    core::MessengerKind kind;
    const char* page;
    const char* active;
    const char* waiting20;
    const char* timeout;
    const char* stopped;
  } cases[] = {
      {core::MessengerKind::WhatsApp, "https://web.whatsapp.com/",
       "WhatsApp Web: сессия активна (список чатов найден).", "Ожидание сканирования QR… (~20 с)",
       "Таймаут ожидания входа (10 мин)", "Остановлено пользователем до входа в WhatsApp"},
      {core::MessengerKind::Max, "https://web.max.ru/", "Max Web: сессия активна (основной интерфейс).",
       "Ожидание входа Max Web (отсканируйте QR в браузере)… (~20 с)", "Таймаут ожидания входа Max Web (10 мин)",
       "Остановлено пользователем до входа в Max Web"},
      {core::MessengerKind::Telegram, "https://web.telegram.org/k/",
       "Telegram Web: сессия активна (список чатов найден).",
       "Ожидание входа Telegram (отсканируйте QR в браузере)… (~20 с)", "Таймаут ожидания входа Telegram (10 мин)",
       "Остановлено пользователем до входа в Telegram"},
  };
  // Each messenger runs four login scenarios: logged in at once, never logged in, stopped while
  // waiting, and a page that will not open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    {  // marker at the first check: the session line is the only login line
      // A default LoopRun logs in at the first check and has no items.
      LoopRun run;
      run.params.messenger = c.kind;
      auto r = run.go();
      ASSERT_TRUE(r.ok()) << r.error().full();
      // Only the login page is opened; with an empty list no chat is.
      EXPECT_EQ(run.session.urls, Lines{c.page});
      EXPECT_EQ(run.journal.lines, Lines{c.active});
      // A login found at the first check means not a single one-second wait.
      EXPECT_TRUE(run.pacing.sleeps().empty());
      // The Reports and Reject folders are made even when nothing is sent. The success and reject
      // files appear only once a line is written to them.
      EXPECT_TRUE(std::filesystem::is_directory(run.data / "Reports"));
      EXPECT_TRUE(std::filesystem::is_directory(run.data / "Reject"));
      EXPECT_FALSE(std::filesystem::exists(run.success()));
      EXPECT_FALSE(std::filesystem::exists(run.reject()));
    }
    {  // no login: 600 checks a second apart, a line every 20
      LoopRun run;
      run.params.messenger = c.kind;
      run.params.items = {item("79000000001")};
      // -1 means the session never reports a login.
      run.session.login_after = -1;
      auto r = run.go();
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().display(), c.timeout);
      EXPECT_TRUE(r.records.empty());
      // Ten minutes of one-second checks is 600 sleeps of 1000 ms.
      EXPECT_EQ(run.pacing.sleeps(), std::vector<std::chrono::milliseconds>(600, 1000ms));
      // One line is written every 20 checks, from 20 s up to 580 s: 580 / 20 = 29 lines. The 600th
      // check ends the wait with the timeout instead of another line.
      ASSERT_EQ(run.journal.lines.size(), 29u);
      EXPECT_EQ(run.journal.lines.front(), c.waiting20);
      EXPECT_NE(run.journal.lines.back().find("(~580 с)"), std::string::npos);
      // The listed item is never reached, and it gets no record either.
      EXPECT_TRUE(run.dialogues.calls.empty());
    }
    {  // stop during the wait ends it at the next check
      LoopRun run;
      run.params.messenger = c.kind;
      run.session.login_after = -1;
      // on_sleep runs after each recorded sleep. Raising stop after the fifth means the next check
      // sees it, and no sixth sleep happens.
      run.pacing.on_sleep = [&](auto) {
        if (run.pacing.sleeps().size() == 5) run.stop = true;
      };
      auto r = run.go();
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().display(), c.stopped);
      EXPECT_EQ(run.pacing.sleeps().size(), 5u);
    }
    {  // the login page cannot be opened
      LoopRun run;
      run.params.messenger = c.kind;
      // The first navigation fails. The error names the page's host, as url_host gives it, not the
      // full address.
      run.session.navigate_error = "net::ERR_NAME_NOT_RESOLVED";
      auto r = run.go();
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().display(),
                fmt::format("goto {}: net::ERR_NAME_NOT_RESOLVED", gui::automation::url_host(c.page)));
    }
  }
}

// Six items cover a sent, an excluded, a refused, a retried, a twice-temporary and a check-only
// recipient. The second argument of item is the pause after that recipient, in seconds.
TEST(BroadcastLoopTest, OutcomesLinesFilesAndRecords) {
  LoopRun run;
  run.params.items = {item("79000000001", 5), item("+7 900 000-00-02"), item("79000000003", 2),
                      item("79000000004"),    item("79000000005"),      item("79000000006")};
  // The formatted "+7 900 000-00-02" matches this ten-digit exclusion.
  run.params.excluded = {"9000000002"};
  // Phones without a script are sent at the first attempt by the scripted dialogues.
  run.dialogues.script["79000000003"] = {SendOutcome::invalid("Нет в WhatsApp / неверный номер")};
  run.dialogues.script["79000000004"] = {SendOutcome::temporary("Таймаут интерфейса чата"), SendOutcome::sent()};
  run.dialogues.script["79000000005"] = {SendOutcome::temporary("первая"), SendOutcome::temporary("вторая")};
  run.dialogues.script["79000000006"] = {SendOutcome::check_only("Только проверка наличия")};
  // The day's count as each dialogue starts: every earlier send is on disk already, and so is
  // the one starting; a refused one is taken back.
  const auto counter = run.data / "daily.toml";
  std::vector<uint32_t> counted;
  // The count is read just as each attempt starts. It shows what the loop put on disk before
  // calling the dialogue.
  run.dialogues.on_send = [&](const std::string&) {
    counted.push_back(core::DailyCounter::today_count(counter, "2026-12-13"));
  };
  auto r = run.go();
  ASSERT_TRUE(r.ok()) << r.error().full();
  // Traced: 01 starts at 1. 03 starts at 2, and its refusal takes it back to 1. Each attempt of 04
  // starts at 2, the first taken back after its temporary outcome. Each attempt of 05 starts at 3
  // and falls back to 2. 06 starts at 3 and stays there.
  EXPECT_EQ(counted, (std::vector<uint32_t>{1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(core::DailyCounter::today_count(counter, "2026-12-13"), 3u);  // the check-only one counts too
  // The skipped entry gets no counter line but keeps its place, so the next one is [3/6]. A pause
  // line follows only items with a delay, after a send or a refusal alike; 04 and 05 have none.
  EXPECT_EQ(run.after_login(),
            (Lines{
                "[1/6] 79000000001",
                "Отправлено: 79000000001",
                "Пауза 5 с…",
                "Пропуск +7 900 000-00-02 (в списке исключений)",
                "[3/6] 79000000003",
                "Отказ 79000000003: Нет в WhatsApp / неверный номер",
                "Пауза 2 с…",
                "[4/6] 79000000004",
                "Временная ошибка для 79000000004: Таймаут интерфейса чата — повторная попытка через 3 с…",
                "Отправлено: 79000000004",
                "[5/6] 79000000005",
                "Временная ошибка для 79000000005: первая — повторная попытка через 3 с…",
                "Отказ 79000000005: вторая",
                "[6/6] 79000000006",
                "Проверка OK (без отправки): 79000000006",
            }));
  // A check-only outcome is recorded as sent, with its reason as the comment. A twice-temporary
  // one keeps the second reason.
  EXPECT_EQ(r.records, (std::vector<core::DeliveryRecord>{
                           rec("79000000001", "", true),
                           rec("+7 900 000-00-02", "Исключён (файл отказных)", false),
                           rec("79000000003", "Нет в WhatsApp / неверный номер", false),
                           rec("79000000004", "", true),
                           rec("79000000005", "вторая", false),
                           rec("79000000006", "Только проверка наличия", true),
                       }));
  // Only real sends go to the success file, so 06's check is left out. The excluded entry is
  // written to the reject file as listed, not as the digits it matched.
  EXPECT_EQ(read_all(run.success()), "12:00:00 , 79000000001\n12:00:00 , 79000000004\n");
  EXPECT_EQ(read_all(run.reject()), "12:00:00 , +7 900 000-00-02\n12:00:00 , 79000000003\n12:00:00 , 79000000005\n");
  // These are the two item pauses and the two 3 s retry waits, in the order they happened.
  EXPECT_EQ(run.pacing.sleeps(), (std::vector<std::chrono::milliseconds>{5000ms, 2000ms, 3000ms, 3000ms}));
  // Each retry shows up as a second call for the same phone.
  EXPECT_EQ(run.dialogues.calls, (Lines{"79000000001", "79000000003", "79000000004", "79000000004", "79000000005",
                                        "79000000005", "79000000006"}));
}

// Telegram entries are matched against exclusions as usernames and as phone numbers. An entry that
// is neither is matched by its text.
TEST(BroadcastLoopTest, ExclusionByPersonAndByText) {
  LoopRun run;
  run.params.messenger = core::MessengerKind::Telegram;
  run.params.items = {item("@Shop"),       item("shop"),      item("t.me/SHOP"), item("8 (900) 000-00-07"),
                      item("79000000008"), item("odd entry"), item("shop2")};
  // "@shop" covers "@Shop", bare "shop" and the link "t.me/SHOP", regardless of case and prefix.
  // "9000000007" covers the formatted 8 (900) number, and "odd entry" matches only itself.
  run.params.excluded = {"@shop", "9000000007", "odd entry"};
  auto r = run.go();
  ASSERT_TRUE(r.ok());
  // shop2 is a different username; sharing a prefix with an excluded one does not exclude it.
  EXPECT_EQ(run.dialogues.calls, (Lines{"79000000008", "shop2"}));
  EXPECT_EQ(run.after_login(),
            (Lines{"Пропуск @Shop (в списке исключений)", "Пропуск shop (в списке исключений)",
                   "Пропуск t.me/SHOP (в списке исключений)", "Пропуск 8 (900) 000-00-07 (в списке исключений)",
                   "[5/7] 79000000008", "Отправлено: 79000000008", "Пропуск odd entry (в списке исключений)",
                   "[7/7] shop2", "Отправлено: shop2"}));
}

// Each case lists people in several spellings. Only the first spelling of each person is sent to,
// and the dialogue gets that entry exactly as written.
TEST(BroadcastLoopTest, OneMessagePerPersonHoweverTheListSpellsThem) {
  const struct {
    const char* what;
    core::MessengerKind messenger;
    bool full_number_mode;
    Lines listed;
    Lines sent_to;  // the entries as listed: no two people become one
  } cases[] = {
      {"WhatsApp",
       core::MessengerKind::WhatsApp,
       false,
       {"+7(900)111-22-33", "8 900 111 22 33", "89001112233", "+7 (900) 111-22-34", "+7 (900) 111-22-33", "9001112233"},
       {"+7(900)111-22-33", "+7 (900) 111-22-34"}},
      {"WhatsApp, full numbers: 8… and 7… are two countries",
       core::MessengerKind::WhatsApp,
       true,
       {"89001112233", "79001112233", "8 (900) 111-22-33", "+7 900 111 22 33", "+44 900 111 22 33"},
       {"89001112233", "79001112233", "+44 900 111 22 33"}},
      {"Max", core::MessengerKind::Max, false, {"tel. 8 900 111 22 33", "9001112233"}, {"tel. 8 900 111 22 33"}},
      {"Telegram",
       core::MessengerKind::Telegram,
       false,
       {"@Ivan_Petrov", "@ivan_petrov", "ivan_petrov", "ivan_petrov2", "https://t.me/IVAN_PETROV", "+7 900 111-22-33",
        "89001112233"},
       {"@Ivan_Petrov", "ivan_petrov2", "+7 900 111-22-33"}},
  };
  // In the first case, 900 111-22-33 with +7, with 8 or with no prefix is one person, while ...-34
  // is another. Full-number mode keeps a leading 8 and 7 apart, so +44 is a third person there.
  // Telegram folds the case and link form of a username, and folds an 8 or +7 phone into one
  // number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun run;
    run.params.messenger = c.messenger;
    // With vip_full_number_mode set, numbers are compared with their prefix, which is why 8… and
    // 7… count as two people.
    run.params.vip_full_number_mode = c.full_number_mode;
    for (const std::string& entry : c.listed) run.params.items.push_back(item(entry));
    auto r = run.go();
    ASSERT_TRUE(r.ok()) << r.error().full();
    EXPECT_EQ(run.dialogues.calls, c.sent_to);
    // Every entry has its record; a repeat is neither delivered nor failed, so no retry takes it.
    ASSERT_EQ(r.records.size(), c.listed.size());
    std::map<std::string, std::string> first_of;
    for (size_t i = 0; i < c.listed.size(); ++i) {
      const core::DeliveryRecord& record = r.records[i];
      EXPECT_EQ(record.phone, c.listed[i]);
      const bool went = std::find(c.sent_to.begin(), c.sent_to.end(), c.listed[i]) != c.sent_to.end();
      // record_outcome reads the outcome from the record alone. A skipped repeat must map to
      // Repeat, neither Delivered nor Failed.
      EXPECT_EQ(core::record_outcome(record), went ? core::RecordOutcome::Delivered : core::RecordOutcome::Repeat)
          << c.listed[i] << ": " << record.comment;
      if (went) continue;
      EXPECT_FALSE(record.sent);
      // The skip line names the entry as listed, then the earlier entry it repeats.
      const auto line = std::find_if(run.journal.lines.begin(), run.journal.lines.end(), [&](const std::string& l) {
        return l.starts_with("Пропуск " + c.listed[i] + " (Повтор в списке: тот же получатель, что ");
      });
      EXPECT_NE(line, run.journal.lines.end()) << "no line of its own for " << c.listed[i];
    }
    // Only the messages that went are in the success file; a repeat is no refusal.
    EXPECT_FALSE(std::filesystem::exists(run.reject()));
  }
}

// The rest of a run the limit ended keeps what each entry is: a person the run already took is a
// repeat and an excluded one stays excluded, so a retry of the rest writes to neither.
TEST(BroadcastLoopTest, TheRestOfALimitedRunKeepsItsRepeatsAndExclusions) {
  // Six entries hold two people spelled twice each, one excluded number and one more new person,
  // under a limit of one send.
  LoopRun run;
  run.params.items = {item("+7 900 111-22-33"), item("89001112244"), item("8 900 111 22 33"),
                      item("79000000009"),      item("9001112244"),  item("79001112255")};
  run.params.excluded = {"9000000009"};
  // One send is allowed. The first entry takes it, so 89001112244 is the first entry the limit
  // stops.
  run.params.daily_limit = 1;
  auto r = run.go();
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(run.dialogues.calls, (Lines{"+7 900 111-22-33"}));
  ASSERT_EQ(r.records.size(), 6u);
  using core::RecordOutcome;
  // 8 900 111 22 33 repeats the delivered first entry, and 9001112244 repeats the unreached
  // second. Both stay Repeat rather than NotReached.
  const RecordOutcome expected[] = {RecordOutcome::Delivered, RecordOutcome::NotReached, RecordOutcome::Repeat,
                                    RecordOutcome::Excluded,  RecordOutcome::Repeat,     RecordOutcome::NotReached};
  std::vector<std::string> retried;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(core::record_outcome(r.records[i]), expected[i]) << r.records[i].phone << ": " << r.records[i].comment;
    // retried selects the outcomes that a follow-up run sends to; here only the two NotReached
    // ones.
    if (core::retried(core::record_outcome(r.records[i]))) retried.push_back(r.records[i].phone);
  }
  // Each person the limit held back is retried once, under its first spelling.
  EXPECT_EQ(retried, (std::vector<std::string>{"89001112244", "79001112255"}));
}

// The limit ends a run only before someone it would send to. A rest of refusers and repeats alone is
// passed over, and the run ends complete, saying so; the limit line names the retry control as
// the run leaves it: with refusals in the run it also repeats them.
TEST(BroadcastLoopTest, ALimitWithNobodyLeftEndsTheRunComplete) {
  using core::RecordOutcome;
  // Three possible closing lines: nobody left; someone left; someone left plus a refusal in the
  // run, which also names the repeat button.
  const std::string kDone =
      "Достигнут дневной лимит 2, но список пройден до конца: рассылка завершена, досылать некому.";
  const std::string kCarryOver =
      "Достигнут дневной лимит 2 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния "
      "отправит только тем, до кого не дошла очередь.";
  const std::string kRetryAndCarryOver =
      "Достигнут дневной лимит 2 — остальное перенесите на завтра: кнопка «Повторить и дослать» в строке состояния "
      "отправит только тем, кому не удалось отправить, и тем, до кого не дошла очередь.";
  // Each case gives the list, the numbers the page refuses, the dialogues expected to run, every
  // record's outcome and the journal's last line.
  const struct {
    const char* what;
    Lines items;
    Lines refused;  // the page refuses these
    Lines sent;     // the dialogues run
    std::vector<RecordOutcome> outcomes;
    std::string last_line;
  } cases[] = {
      {"the last three are refusers",
       {"79000000001", "79000000002", "79000000007", "79000000008", "79000000009"},
       {},
       {"79000000001", "79000000002"},
       {RecordOutcome::Delivered, RecordOutcome::Delivered, RecordOutcome::Excluded, RecordOutcome::Excluded,
        RecordOutcome::Excluded},
       kDone},
      {"a repeat and a refuser left",
       {"79000000001", "79000000002", "8 900 000-00-01", "79000000009"},
       {},
       {"79000000001", "79000000002"},
       {RecordOutcome::Delivered, RecordOutcome::Delivered, RecordOutcome::Repeat, RecordOutcome::Excluded},
       kDone},
      {"the list ends at the limit",
       {"79000000001", "79000000002"},
       {},
       {"79000000001", "79000000002"},
       {RecordOutcome::Delivered, RecordOutcome::Delivered},
       kDone},
      {"someone left behind a refuser",
       {"79000000001", "79000000002", "79000000009", "79000000003"},
       {},
       {"79000000001", "79000000002"},
       {RecordOutcome::Delivered, RecordOutcome::Delivered, RecordOutcome::Excluded, RecordOutcome::NotReached},
       kCarryOver},
      {"a refusal in the run, someone left",
       {"79000000001", "79000000002", "79000000003", "79000000004"},
       {"79000000001"},
       {"79000000001", "79000000002", "79000000003"},
       {RecordOutcome::Failed, RecordOutcome::Delivered, RecordOutcome::Delivered, RecordOutcome::NotReached},
       kRetryAndCarryOver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun run;
    for (const std::string& phone : c.items) run.params.items.push_back(item(phone));
    // A refusal is taken back from the day's count. In the last case this lets the limit of 2
    // allow a third dialogue.
    for (const std::string& phone : c.refused) run.dialogues.script[phone] = {SendOutcome::invalid("нет в WhatsApp")};
    // The numbers ending in 7, 8 and 9 are excluded in every case; they are the "refusers" of the
    // case names.
    run.params.excluded = {"9000000007", "9000000008", "9000000009"};
    run.params.daily_limit = 2;
    auto r = run.go();
    ASSERT_TRUE(r.ok()) << r.error().full();
    EXPECT_EQ(run.dialogues.calls, c.sent);
    ASSERT_EQ(r.records.size(), c.outcomes.size());
    for (size_t i = 0; i < c.outcomes.size(); ++i)
      EXPECT_EQ(core::record_outcome(r.records[i]), c.outcomes[i])
          << r.records[i].phone << ": " << r.records[i].comment;
    // The closing line is always last, even when the entries after the limit were only passed
    // over.
    EXPECT_EQ(run.journal.lines.back(), c.last_line);
    // The limit is named only once, in that last line.
    for (const std::string& line : run.journal.lines) {
      if (line == c.last_line) continue;
      EXPECT_EQ(line.find("дневной лимит"), std::string::npos) << line;
    }
  }
  {  // a stop or a closed window ahead of refusers alone holds nobody: the run ends complete
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000008"), item("79000000009")};
    run.params.excluded = {"9000000008", "9000000009"};
    run.params.window_enabled = true;
    run.params.window_from = 9;
    run.params.window_to = 18;
    // After the first send the clock leaves the window and stop is raised. The two excluded
    // entries after it still get their skip lines, and reject lines with the new time.
    run.dialogues.on_send = [&](const std::string&) {
      run.pacing.set_local_hour(20);
      run.stop = true;
    };
    auto r = run.go();
    ASSERT_TRUE(r.ok()) << r.error().full();
    EXPECT_EQ(run.after_login(),
              (Lines{"[1/3] 79000000001", "Отправлено: 79000000001", "Пропуск 79000000008 (в списке исключений)",
                     "Пропуск 79000000009 (в списке исключений)"}));
    // Nothing is waited for: no window wait or pause stands before entries that are only skipped.
    EXPECT_TRUE(run.pacing.sleeps().empty());
    EXPECT_EQ(read_all(run.reject()), "20:00:00 , 79000000008\n20:00:00 , 79000000009\n");
  }
}

// One run's reject file, loaded as an exclusion list, keeps those people out of the next run in
// both number modes.
TEST(BroadcastLoopTest, ItsRejectFileServesAsTheNextRunsExclusionList) {
  LoopRun first;
  first.params.items = {item("79000000001"), item("+7 900 000-00-02"), item("8 (900) 000-00-03")};
  first.dialogues.script["+7 900 000-00-02"] = {SendOutcome::invalid("Нет в WhatsApp / неверный номер")};
  first.dialogues.script["8 (900) 000-00-03"] = {SendOutcome::invalid("Нет в WhatsApp / неверный номер")};
  ASSERT_TRUE(first.go().ok());
  ASSERT_EQ(read_all(first.reject()), "12:00:00 , +7 900 000-00-02\n12:00:00 , 8 (900) 000-00-03\n");

  for (const bool full : {false, true}) {
    // The second argument is the full-number mode, which decides the form in which people are
    // stored.
    auto excluded = core::load_exclusions_file(first.reject(), full);
    ASSERT_TRUE(excluded.ok()) << excluded.error().full();
    // "+7 900 000-00-02" is stored as 9000000002 in ten-digit mode and as 79000000002 in full
    // mode. "8 (900) 000-00-03" becomes 9000000003 or 89000000003.
    for (const char* refuser : {full ? "79000000002" : "9000000002", full ? "89000000003" : "9000000003"})
      EXPECT_TRUE(excluded->people.contains(refuser)) << refuser;
    LoopRun next;
    next.params.vip_full_number_mode = full;
    next.params.items = {item("79000000001"), item("79000000002"), item("89000000003")};
    next.params.excluded = {excluded->people.begin(), excluded->people.end()};
    ASSERT_TRUE(next.go().ok());
    // The two refusers are skipped, however the new list spells them.
    EXPECT_EQ(next.dialogues.calls, (Lines{"79000000001"})) << full;
  }
}

TEST(BroadcastLoopTest, StopAndPausePoints) {
  {  // stop raised during a dialogue: the recipient is finished and paused, then the stop line
    LoopRun run;
    run.params.items = {item("79000000001", 4), item("79000000002")};
    run.dialogues.script["79000000001"] = {SendOutcome::temporary("нет чата")};
    // The first recipient's only outcome is temporary, but the stop raised during its dialogue
    // makes it final. Its 4 s pause still runs, and the second recipient is recorded as not
    // reached.
    run.dialogues.on_send = [&](const std::string&) { run.stop = true; };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.after_login(),
              (Lines{"[1/2] 79000000001", "Отказ 79000000001: нет чата", "Пауза 4 с…", "Остановлено пользователем."}));
    EXPECT_EQ(r.records, (std::vector<core::DeliveryRecord>{rec("79000000001", "нет чата", false),
                                                            not_reached("79000000002", kStopped)}));
  }
  {  // stop during the pause after the last recipient: a normal end
    LoopRun run;
    run.params.items = {item("79000000001", 4)};
    // Stop is raised on the first sleep. With no recipient left, nothing more is logged and the
    // run ends as usual.
    run.pacing.on_sleep = [&](auto) { run.stop = true; };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.after_login(), (Lines{"[1/1] 79000000001", "Отправлено: 79000000001", "Пауза 4 с…"}));
  }
  {  // pause raised during a recipient: held at the next one in 500 ms steps, then resumed
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000002")};
    run.dialogues.on_send = [&](const std::string& phone) {
      if (phone == "79000000001") run.pause = true;
    };
    // The pause holds at the start of the second recipient and is lifted after the third 500 ms
    // wait, so exactly three waits are logged.
    run.pacing.on_sleep = [&](auto) {
      if (run.pacing.sleeps().size() == 3) run.pause = false;
    };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.after_login(), (Lines{"[1/2] 79000000001", "Отправлено: 79000000001",
                                        "⏸ Пауза — ожидание продолжения…",
                                        "▶ Продолжаем.", "[2/2] 79000000002", "Отправлено: 79000000002"}));
    EXPECT_EQ(run.pacing.sleeps(), std::vector<std::chrono::milliseconds>(3, 500ms));
  }
  {  // stop while paused: the resume line, then the end without another line
    LoopRun run;
    run.params.items = {item("79000000001")};
    // The run is paused from the start, so the hold begins before the first recipient; stop comes
    // on the first wait.
    run.pause = true;
    run.pacing.on_sleep = [&](auto) { run.stop = true; };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.after_login(),
              (Lines{"⏸ Пауза — ожидание продолжения…", "▶ Продолжаем."}));
    // After the resume line the stop is found, and the recipient is recorded as not reached.
    EXPECT_EQ(r.records, std::vector<core::DeliveryRecord>{not_reached("79000000001", kStopped)});
  }
  {  // stop and pause both raised at the start of a recipient: the stop line only
    LoopRun run;
    run.params.items = {item("79000000001")};
    run.pause = true;
    // The context is built by hand so that the journal sink itself can raise stop the moment the
    // session line arrives, before the first recipient.
    gui::automation::RunDependencies env;
    env.pacing = &run.pacing;
    env.dialogues = &run.dialogues;
    gui::automation::JournalSink sink = [&](std::string line) {  // raised once logged in
      if (line.find("сессия активна") != std::string::npos) run.stop = true;
      run.journal.lines.push_back(std::move(line));
    };
    // The run's files are named from the data folder, the run kind and the stamp, the same names
    // go() uses.
    const core::RunFiles files = core::run_files(run.data.path(), core::RunKind::Broadcast, run.stamp);
    const gui::automation::RunContext context{run.stop, run.pause, sink, run.data.path(), run.stamp, env, files};
    auto r = gui::automation::broadcast_loop(run.params, run.session, context);
    ASSERT_TRUE(r.ok());
    // Stop takes precedence over pause: there are no pause lines, only the stop line.
    EXPECT_EQ(run.after_login(), (Lines{"Остановлено пользователем."}));
    EXPECT_TRUE(run.dialogues.calls.empty());
  }
  {  // a first Temporary while stop is raised is final
    LoopRun run;
    run.params.items = {item("79000000001")};
    run.dialogues.script["79000000001"] = {SendOutcome::temporary("нет чата")};
    run.dialogues.on_send = [&](const std::string&) { run.stop = true; };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    // No retry line appears: the temporary outcome is written at once as the refusal.
    EXPECT_EQ(run.after_login(), (Lines{"[1/1] 79000000001", "Отказ 79000000001: нет чата"}));
    EXPECT_EQ(run.dialogues.calls.size(), 1u);
  }
}

// The window runs from 9 to 18 and the clock starts at 7, so the run waits in 30 s steps before
// the first recipient.
TEST(BroadcastLoopTest, SendWindow) {
  LoopRun run;
  run.params.items = {item("79000000001"), item("79000000002")};
  run.params.window_enabled = true;
  run.params.window_from = 9;
  run.params.window_to = 18;
  run.pacing.set_local_hour(7);
  // After the first send the clock moves to 20, closing the window again before the second
  // recipient.
  run.dialogues.on_send = [&](const std::string& phone) {
    if (phone == "79000000001") run.pacing.set_local_hour(20);
  };
  bool stopped_in_window = false;
  run.pacing.on_sleep = [&](auto) {
    const size_t n = run.pacing.sleeps().size();
    // Two 30 s waits into the first closing, the clock moves to 12 and the first recipient goes.
    if (n == 2) run.pacing.set_local_hour(12);
    if (n == 4) {  // the second closing: stop during the wait ends the run without a line
      run.stop = true;
      stopped_in_window = true;
    }
  };
  auto r = run.go();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(stopped_in_window);
  // There is one window line per closing, however many 30 s waits it takes.
  EXPECT_EQ(run.after_login(), (Lines{"Вне окна отправки (9:00–18:00) — ожидание…", "[1/2] 79000000001",
                                      "Отправлено: 79000000001", "Вне окна отправки (9:00–18:00) — ожидание…"}));
  EXPECT_EQ(run.pacing.sleeps(), std::vector<std::chrono::milliseconds>(4, 30000ms));
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_TRUE(r.records[0].sent);
  EXPECT_EQ(r.records[1].phone, "79000000002");
  // The stop during the window wait leaves the second recipient not reached, with the stop reason.
  EXPECT_EQ(r.records[1].comment, not_reached("79000000002", kStopped).comment);
}

// A stop during any wait of the loop ends that wait at once, and the run with it: the retry
// wait keeps the first attempt's outcome and nothing more is sent.
TEST(BroadcastLoopTest, StopDuringAWaitEndsTheRunAtOnce) {
  // Each case gives the wait to cut, the item pause, whether the clock starts outside the window,
  // and the expected calls, lines and record count.
  const struct {
    const char* name;
    std::chrono::milliseconds wait;
    std::uint64_t delay;
    bool outside_window;
    Lines calls;
    Lines journal;
    size_t records;
  } cases[] = {
      {"the retry wait",
       3000ms,
       0,
       false,
       {"79000000001"},
       {"[1/2] 79000000001", "Временная ошибка для 79000000001: Таймаут интерфейса чата — повторная попытка через 3 с…",
        "Отказ 79000000001: Таймаут интерфейса чата", "Остановлено пользователем."},
       2},
      {"the pause after a recipient",
       5000ms,
       5,
       false,
       {"79000000001", "79000000001"},
       {"[1/2] 79000000001", "Временная ошибка для 79000000001: Таймаут интерфейса чата — повторная попытка через 3 с…",
        "Отправлено: 79000000001", "Пауза 5 с…", "Остановлено пользователем."},
       2},
      {"the send window's wait", 30000ms, 0, true, {}, {"Вне окна отправки (9:00–18:00) — ожидание…"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun run;
    run.params.items = {item("79000000001", c.delay), item("79000000002", c.delay)};
    if (c.outside_window) {
      run.params.window_enabled = true;
      run.params.window_from = 9;
      run.params.window_to = 18;
      run.pacing.set_local_hour(7);
    }
    // The first attempt is always temporary, so every case that reaches the first recipient enters
    // the 3 s retry wait.
    run.dialogues.script["79000000001"] = {SendOutcome::temporary("Таймаут интерфейса чата"), SendOutcome::sent()};
    // during_sleep runs inside the wait. Raising stop there shows whether the wait itself ends
    // early, which cut_short counts.
    run.pacing.during_sleep = [&](std::chrono::milliseconds d) {
      if (d == c.wait) run.stop = true;
    };
    auto r = run.go();
    ASSERT_TRUE(r.ok()) << r.error().full();
    EXPECT_EQ(run.pacing.cut_short(), 1) << "the wait did not end on the stop";
    // In the retry case the second attempt never runs, and in the window case no dialogue runs at
    // all.
    EXPECT_EQ(run.dialogues.calls, c.calls);
    EXPECT_EQ(run.after_login(), c.journal);
    // The second recipient, and the first when the wait came before it, were not reached.
    EXPECT_EQ(r.records.size(), c.records);
    EXPECT_EQ(r.records.back().phone, "79000000002");
    EXPECT_EQ(r.records.back().comment, not_reached("79000000002", kStopped).comment);
  }
}

// Each case gives the limit, the sends already made today, and how many dialogues the run may
// still start.
TEST(BroadcastLoopTest, DailyLimit) {
  const struct {
    std::uint32_t limit, sent_today;
    size_t dialogues;
  } cases[] = {{0, 100, 3}, {3, 3, 0}, {3, 5, 0}, {3, 1, 2}, {10, 0, 3}};
  // A limit of 0 means no limit, so even after 100 sends all 3 dialogues run. A limit of 3 with 1
  // already sent leaves 2; with 3 or 5 sent it leaves none.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.sent_today);
    LoopRun run;
    // the first one is excluded: it is passed over whatever the limit, and gets no gate
    run.params.items = {item("79000000009"), item("79000000001"), item("79000000002"), item("79000000003")};
    run.params.excluded = {"9000000009"};
    run.params.daily_limit = c.limit;
    run.params.sent_today = c.sent_today;
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.dialogues.calls.size(), c.dialogues);
    // Fewer than 3 dialogues means the limit ended the run and wrote its closing line.
    const bool limited = c.dialogues < 3;
    EXPECT_EQ(
        run.journal.lines.back() ==
            fmt::format(
                "Достигнут дневной лимит {} — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния отправит только тем, до кого не дошла очередь.",
                c.limit),
        limited);
    // Every item has its record: the ones after the limit as not reached, with the reason; the
    // excluded one stays excluded even when the limit came first.
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0].comment, "Исключён (файл отказных)");
    // The unreached entries are the last ones. For a limit of 3 with 1 sent, one is unreached, so
    // only record 3 carries the limit reason.
    const size_t unreached = !limited ? 0 : 3 - c.dialogues;
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(r.records[i].comment == fmt::format("Очередь не дошла: дневной лимит {} исчерпан", c.limit),
                i >= 4 - unreached)
          << i;
  }
  {  // check-only outcomes do not count toward the limit
    // A check-only outcome leaves the count untouched, so a limit of 1 still lets the second
    // dialogue run.
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000002")};
    run.params.daily_limit = 1;
    run.dialogues.script["79000000001"] = {SendOutcome::check_only("Только проверка наличия")};
    auto r = run.go();
    EXPECT_EQ(run.dialogues.calls.size(), 2u);
  }
}

TEST(BroadcastLoopTest, PausesAndBatches) {
  {  // random pause between the smaller and larger bound, drawn inclusive
    LoopRun run;
    run.params.items = {item("79000000001", 99), item("79000000002", 99)};
    run.params.random_pause = true;
    run.params.pause_min_secs = 10;
    // The bounds are given reversed; the range is taken as 5 to 10.
    run.params.pause_max_secs = 5;
    run.random = ScriptedRandom({0, 5});
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    // Each draw asks for 6 values, 10 - 5 + 1. The scripted answers 0 and 5 give pauses of 5 s and
    // 10 s, and the items' own 99 s pauses go unused.
    EXPECT_EQ(run.random.asked, (std::vector<uint64_t>{6, 6}));
    EXPECT_EQ(run.pacing.sleeps(), (std::vector<std::chrono::milliseconds>{5000ms, 10000ms}));
  }
  {  // random pause with both bounds 0, and delay 0: no pause and no line
    for (const bool random : {true, false}) {
      LoopRun run;
      run.params.items = {item("79000000001", 0)};
      run.params.random_pause = random;
      auto r = run.go();
      EXPECT_TRUE(run.pacing.sleeps().empty());
      EXPECT_EQ(run.after_login(), (Lines{"[1/1] 79000000001", "Отправлено: 79000000001"}));
    }
  }
  {  // a batch pause after every 2nd sent message, after the recipient's own pause
    // Five items have a 1 s pause each. The second is refused, so the sent ones are 01, 03, 04 and
    // 05.
    LoopRun run;
    for (int i = 1; i <= 5; ++i) run.params.items.push_back(item("7900000000" + std::to_string(i), 1));
    run.dialogues.script["79000000002"] = {SendOutcome::invalid("нет")};
    run.params.batch_size = 2;
    run.params.batch_pause_secs = 3;
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    Lines batches;
    for (const auto& line : run.journal.lines)
      if (line.rfind("Пакетная", 0) == 0) batches.push_back(line);
    // Each batch line counts sent messages, not items: the refused 02 is not counted.
    EXPECT_EQ(batches, (Lines{"Пакетная пауза 3 с (после 2 сообщений)…", "Пакетная пауза 3 с (после 4 сообщений)…"}));
    // The batch pause after the last sent message still runs, as the final line.
    EXPECT_EQ(run.journal.lines.back(), "Пакетная пауза 3 с (после 4 сообщений)…");
    const auto s = run.pacing.sleeps();
    // Five 1 s item pauses, the refused recipient's included, plus each 3 s batch pause taken as
    // three waits.
    EXPECT_EQ(s.size(), 5u + 3u + 3u);
  }
  {  // stop ends a batch pause at its next step
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000002")};
    // With batch_size 1 and no item pauses, the first sleep is the batch pause's first step. Stop
    // after the second sleep ends the pause there.
    run.params.batch_size = 1;
    run.params.batch_pause_secs = 100;
    run.pacing.on_sleep = [&](auto) {
      if (run.pacing.sleeps().size() == 2) run.stop = true;
    };
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run.pacing.sleeps().size(), 2u);
    EXPECT_EQ(run.journal.lines.back(), "Остановлено пользователем.");
  }
  {  // batch pause 0: none
    // batch_pause_secs is left at zero, so batch_size alone waits for nothing.
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000002")};
    run.params.batch_size = 1;
    auto r = run.go();
    EXPECT_TRUE(run.pacing.sleeps().empty());
  }
}

// The reply wait runs only when the option is on, the run really sends, a follow-up text exists
// and the wait is above zero. Each of the other cases turns one of these off.
TEST(BroadcastLoopTest, WaitForReplyRunsOnlyWhenAllConditionsHold) {
  const struct {
    bool wait, check_only, has_reply;
    std::uint64_t wait_secs;
    bool runs;
  } cases[] = {{true, false, true, 30, true},
               {false, false, true, 30, false},
               {true, true, true, 30, false},
               {true, false, false, 30, false},
               {true, false, true, 0, false}};
  for (const auto& c : cases) {
    LoopRun run;
    auto it = item("79000000001");
    if (c.has_reply) it.reply_text = "ещё";
    it.wait_secs = c.wait_secs;
    run.params.items = {it};
    run.params.wait_for_reply = c.wait;
    run.params.check_only = c.check_only;
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    // replies holds one entry for each reply wait the scripted dialogues ran.
    EXPECT_EQ(run.dialogues.replies.size(), c.runs ? 1u : 0u);
    // The comment comes from the scripted reply wait. Without that wait, the sent record keeps an
    // empty comment.
    EXPECT_EQ(r.records.at(0).comment, c.runs ? "комментарий 79000000001" : "");
    if (c.runs) {
      EXPECT_EQ(run.after_login(), (Lines{"[1/1] 79000000001", "Отправлено: 79000000001", "ответ 79000000001"}));
    }
  }
}

// The notice that the image is skipped follows the session line, and only for Telegram; WhatsApp
// and Max get no second line.
TEST(BroadcastLoopTest, TelegramImageLine) {
  for (const auto kind : {core::MessengerKind::WhatsApp, core::MessengerKind::Max, core::MessengerKind::Telegram}) {
    LoopRun run;
    run.params.messenger = kind;
    run.params.image_path = run.data / "a.png";
    auto r = run.go();
    ASSERT_TRUE(r.ok());
    const bool line = run.journal.lines.size() == 2 &&
                      run.journal.lines[1] == "Вложения поддерживаются только в WhatsApp — картинка пропущена.";
    EXPECT_EQ(line, kind == core::MessengerKind::Telegram);
  }
}

// The run reads selectors.json from its own data folder once and hands what it read to the
// login wait and to every dialogue.
TEST(BroadcastLoopTest, SelectorsComeFromTheRunsDataFolder) {
  LoopRun run;
  // The file names the login marker, the send icon, two send labels and the incoming-message
  // selector. The checks below follow each one to the step that uses it.
  run.data.write("selectors.json", R"({"logged_in": ["#own-chats"], "send_icon": ["#own-send"],
      "send_aria_en": "b[aria-label=Send]", "send_aria_ru": "b[aria-label=Отправить]", "wa_incoming": ["#own-in"]})");
  auto it = item("79000000001");
  it.reply_text = "ещё";
  it.wait_secs = 30;
  run.params.items = {it, item("79000000002")};
  run.params.wait_for_reply = true;
  // A file replaced during the run counts from the next run.
  run.dialogues.on_send = [&](const std::string&) {
    run.data.write("selectors.json", R"({"logged_in": ["#x"], "send_icon": ["#changed"], "send_aria_en": "b",
        "send_aria_ru": "c"})");
  };
  auto r = run.go();
  ASSERT_TRUE(r.ok()) << r.error().full();
  // The login wait looked up the logged_in selector, and only that.
  EXPECT_EQ(run.session.looked_up, Lines{"#own-chats"});
  // The single reply wait got the wa_incoming list.
  EXPECT_EQ(run.dialogues.reply_incoming, std::vector<gui::automation::SelectorList>{{"#own-in"}});
  // Both dialogues got the send icon read at the start, not the rewritten one.
  EXPECT_EQ(run.dialogues.send_selectors, (std::vector<gui::automation::SelectorList>{{"#own-send"}, {"#own-send"}}));

  LoopRun broken;
  // An empty object makes the run fail with an error naming the file, and no dialogue starts.
  broken.data.write("selectors.json", "{}");
  broken.params.items = {item("79000000001")};
  auto failed = broken.go();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display(), "selectors.json");
  EXPECT_TRUE(broken.dialogues.calls.empty());
}

// A dialogue error ends the run, and the records made before it travel with the error.
// The recipient whose chat page did not open got nothing: it is not reached with the rest, once
// however the list spells it, so the retry of the rest writes to it once.
TEST(BroadcastLoopTest, ErrorKeepsTheRecordsSoFar) {
  // The error comes either at the first attempt or at the retry after a temporary outcome; the
  // records are the same either way.
  for (const bool on_retry : {false, true}) {
    LoopRun run;
    run.params.items = {item("79000000001"), item("79000000002"), item("79000000003"), item("8 900 000-00-02")};
    if (on_retry)
      run.dialogues.script["79000000002"] = {SendOutcome::temporary("нет чата"),
                                             core::make_error("goto WhatsApp send: disconnected")};
    else
      run.dialogues.script["79000000002"] = {core::make_error("goto WhatsApp send: disconnected")};
    auto r = run.go();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "goto WhatsApp send: disconnected");
    // 02 and 03 are not reached, with the error as their reason. "8 900 000-00-02" was matched to
    // 02 and stays a repeat of it.
    EXPECT_EQ(r.records,
              (std::vector<core::DeliveryRecord>{
                  rec("79000000001", "", true), not_reached("79000000002", "goto WhatsApp send: disconnected"),
                  not_reached("79000000003", "goto WhatsApp send: disconnected"),
                  rec("8 900 000-00-02", "Повтор в списке: тот же получатель, что 79000000002", false)}));
    EXPECT_EQ(run.dialogues.calls.back(), "79000000002");
    // Only the send that went stays in the day's count.
    EXPECT_EQ(core::DailyCounter::today_count(run.data / "daily.toml", "2026-12-13"), 1u);
  }
}

// A message that may have gone out is never tried again: one refusal line and a record that says
// so, but no line in the reject file, whose numbers may be sent to again; the run goes on.
TEST(BroadcastLoopTest, AnUnconfirmedSendIsNotRetried) {
  LoopRun run;
  run.params.items = {item("79000000001"), item("79000000002")};
  // The second scripted outcome is never used: the unconfirmed send is final at once.
  run.dialogues.script["79000000001"] = {SendOutcome::unconfirmed("могло уйти"), SendOutcome::sent()};
  auto r = run.go();
  ASSERT_TRUE(r.ok()) << r.error().full();
  // One refusal line is written, and no retry line.
  EXPECT_EQ(run.after_login(), (Lines{"[1/2] 79000000001", "Отказ 79000000001: могло уйти", "[2/2] 79000000002",
                                      "Отправлено: 79000000002"}));
  EXPECT_EQ(run.dialogues.calls, (Lines{"79000000001", "79000000002"}));
  EXPECT_EQ(r.records,
            (std::vector<core::DeliveryRecord>{rec("79000000001", "могло уйти", false), rec("79000000002", "", true)}));
  EXPECT_FALSE(std::filesystem::exists(run.reject())) << read_all(run.reject());
}

// A stop that cuts a dialogue's page step off (its navigation fails) ends the run as stopped,
// not on the step's error; the recipient cut off got nothing and is not reached with the rest.
TEST(BroadcastLoopTest, AStopThatCutsADialogueEndsTheRunAsStopped) {
  LoopRun run;
  run.params.items = {item("79000000001"), item("79000000002"), item("79000000003")};
  // The error text carries the stop reason, but the run ends as stopped because stop was raised
  // during the step.
  run.dialogues.script["79000000002"] = {core::make_error("goto WhatsApp send: остановлено пользователем")};
  run.dialogues.on_send = [&](const std::string& phone) {
    if (phone == "79000000002") run.stop = true;
  };
  auto r = run.go();
  // The result is ok: a stop is not an error.
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(r.records,
            (std::vector<core::DeliveryRecord>{rec("79000000001", "", true), not_reached("79000000002", kStopped),
                                               not_reached("79000000003", kStopped)}));
  EXPECT_EQ(run.after_login(),
            (Lines{"[1/3] 79000000001", "Отправлено: 79000000001", "[2/3] 79000000002", "Остановлено пользователем."}));
}

// Each case gives the wait in seconds, the counts the session reports at successive checks,
// whether stop is already raised, the answer and the number of 3 s waits.
TEST(BroadcastLoopTest, WaitForIncomingChecks) {
  const struct {
    std::uint64_t wait_secs;
    std::deque<size_t> counts;
    bool stop;
    bool answer;
    size_t sleeps;
  } cases[] = {
      {2, {0}, false, false, 1}, {90, {0}, false, false, 30},        {90, {1, 1, 2}, false, true, 3},
      {90, {5}, true, false, 0}, {9, {0, 0, 0, 4}, false, false, 3},
  };
  for (const auto& c : cases) {
    FakeSession session;
    session.incoming = c.counts;
    FastPacing pacing;
    std::atomic<bool> stop{c.stop};
    // Each check follows a 3 s wait; none comes before the first wait. A 90 s wait takes 30
    // checks, and 2 s still takes one. 9 s takes three, so the fourth count, 4, is never read. The
    // third case answers true at its third check, when the count rises from the 1 passed in to 2.
    // A stop already raised gives false without any wait.
    EXPECT_EQ(gui::automation::wait_for_incoming(session, {"div.message-in"}, stop, 1, c.wait_secs, pacing), c.answer);
    EXPECT_EQ(pacing.sleeps(), std::vector<std::chrono::milliseconds>(c.sleeps, 3000ms));
  }
}

}  // namespace
}  // namespace ostrel::test
