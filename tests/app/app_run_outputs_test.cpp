// What the end of each kind of run leaves behind: report workbooks, reject lists, retry lists,
// history entries, journal lines, the opened report and the notification.
#include <gtest/gtest.h>

#include "app/run_workers.h"
#include "app_files/history.h"
#include "automation/send_press.h"
#include "core/avito.h"
#include "core/fs_path.h"
#include "email_send/campaign.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using core::AvitoRecord;
using core::DeliveryRecord;
using R = RecipientStatus;

// The fake clock's minute as it appears in run file names; a second file in the same minute gets
// _2 after it, a third _3.
constexpr const char* kStamp = "14_06_2025_10_30";
constexpr const char* kSummary = "Velisto — рассылка завершена";

// Reads a workbook back as JSON and returns the first cell of each row, header included. A missing
// or unreadable workbook gives null and so an empty list, and an empty cell an empty string.
std::vector<std::string> first_column(const fs::path& workbook) {
  std::vector<std::string> out;
  const auto book = test::inspect_xlsx(workbook);
  if (book.is_null()) return out;
  for (const auto& row : book["sheets"][0]["rows"])
    out.push_back(row[0]["v"].is_null() ? "" : row[0]["v"].get<std::string>());
  return out;
}

std::string u8(const fs::path& p) { return core::path_to_utf8(p); }

class RunEnd : public test::AppTest {
 protected:
  // Relative paths are given as UTF-8 text, since report and reject names hold Cyrillic; utf8_path
  // turns them into paths under the data folder.
  fs::path at(std::string_view relative) const { return data() / test::utf8_path(relative); }
  // Sends the message on the app's own UI channel and pumps at once, so the app handles it as the
  // end of a run arriving from its worker, and every output below is written before the next line.
  void deliver(UiMsg msg) {
    app_->ui_tx.send(std::move(msg));
    app_->pump(fakes_.ui);
  }
  // The same for e-mail endings, which come on their own channel.
  void deliver(EmailMsg msg) {
    app_->email_tx.send(std::move(msg));
    app_->pump(fakes_.ui);
  }
  // Counts entries in a data subfolder; directory_iterator throws if the folder is absent, so it
  // is only used where the folder exists.
  size_t files_in(std::string_view folder) const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(at(folder))) ++n;
    return n;
  }
};

// Records hold the recipient, a note, the time and whether it succeeded. Here one is sent, one
// fails, one is excluded by the refuser file, and one is a check without sending that still counts
// as successful.
const std::vector<DeliveryRecord> kBroadcast = {
    {"9123456789", "", "10:01:00", true},
    {"9250001122", "чат не открылся", "10:02:00", false},
    {"9039998877", "Исключён (файл отказных)", "10:03:00", false},
    {"9160001111", "Проверка (без отправки)", "10:04:00", true},
};

// Two letters accepted and one refused by the server with a 550 reply.
const std::vector<DeliveryRecord> kCampaign = {
    {"anna@example.com", "", "10:01:00", true},
    {"ivan@example.com", "550 mailbox unavailable", "10:02:00", false},
    {"olga@example.com", "", "10:03:00", true},
};

// A recipient whose message may have gone out is not offered again with the failed ones.
TEST_F(RunEnd, AMessageThatMayHaveGoneIsNotRetried) {
  // Marks a broadcast under way, so the Finished message below is taken as its end.
  app_->running = true;
  // One plain failure and one whose send was not confirmed; only the plain failure goes to the
  // retry list, so the other is not written to a second time.
  const std::vector<DeliveryRecord> records = {
      {"9250001122", "чат не открылся", "10:02:00", false},
      {"9001112233", std::string(gui::automation::kSendNotConfirmed), "10:03:00", false},
  };
  deliver(UiMsg{UiMsg::Finished{records, std::nullopt}});
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"9250001122"});
}

TEST_F(RunEnd, ABroadcastWritesEveryOutput) {
  app_->running = true;
  // Five phones against four records; the fifth, still in progress, has no record at all.
  app_->messenger = Messenger::Max;
  app_->phones = {"9123456789", "9250001122", "9039998877", "9160001111", "9000000000"};
  app_->phone_status = {R::Sent, R::Failed, R::Failed, R::Sent, R::InProgress};
  deliver(UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}});

  EXPECT_FALSE(app_->running);
  EXPECT_FALSE(app_->last_error);
  // The one still marked in progress when the run ended goes back to pending.
  EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Sent, R::Failed, R::Failed, R::Sent, R::Pending}));
  // The loop counted each send as it went: the end of the run leaves the day's counter alone.
  EXPECT_FALSE(fs::exists(data() / "daily.toml"));

  // The report goes under Reports and the reject list under Reject, both named after the kind and
  // the minute stamp.
  const fs::path report = at(std::string("Reports/Рассылка_") + kStamp + ".xlsx");
  const fs::path reject = at(std::string("Reject/Отказы_Рассылка_") + kStamp + ".txt");
  EXPECT_EQ(app_->last_report_path, report);
  // A header row, then one row per record in the order given.
  EXPECT_EQ(first_column(report),
            (std::vector<std::string>{"Номер", "9123456789", "9250001122", "9039998877", "9160001111"}));
  // The reject list holds the failed and the excluded phone, one per line.
  EXPECT_EQ(test::read_all(reject), "9250001122\n9039998877\n");           // the excluded one is listed
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"9250001122"});  // but not retried

  // Total 4, sent 2 (the check counts), failed 1, the report path, unconfirmed 0, not reached 0,
  // skipped 1 for the excluded one.
  EXPECT_EQ(app_files::load_history_file(data() / "history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "Max", 4, 2, 1, u8(report), 0, 0, 1}}));
  EXPECT_FALSE(fs::exists(data() / "email_history.json"));
  // One journal line names both files that were saved.
  EXPECT_EQ(app_->journal.back(), "Сохранено: " + u8(report) + " и " + u8(reject));
  EXPECT_EQ(fakes_.shell->opened, std::vector<std::string>{u8(report)});
  // The notification is only issued once the queued work is run, so the check waits until after
  // this call.
  fakes_.threads->run();
  // The excluded one is no error: a figure of its own.
  EXPECT_EQ(fakes_.shell->notifications,
            (std::vector<test::Notification>{{kSummary, "Доставлено: 2 · ошибок: 1 · пропущено: 1"}}));
}

TEST_F(RunEnd, RunsEndingInTheSameMinuteKeepEachOthersFiles) {
  // Three ends in one minute, each with one record, so each pair of files must take its own
  // suffix.
  for (int run = 0; run < 3; ++run) deliver(UiMsg{UiMsg::Finished{{kBroadcast[run]}, std::nullopt}});
  const std::string base = std::string("Рассылка_") + kStamp;
  EXPECT_EQ(first_column(at("Reports/" + base + ".xlsx")), (std::vector<std::string>{"Номер", "9123456789"}));
  EXPECT_EQ(first_column(at("Reports/" + base + "_2.xlsx")), (std::vector<std::string>{"Номер", "9250001122"}));
  EXPECT_EQ(first_column(at("Reports/" + base + "_3.xlsx")), (std::vector<std::string>{"Номер", "9039998877"}));
  // The first run's only record succeeded, so its reject list is there but empty.
  EXPECT_EQ(test::read_all(at("Reject/Отказы_" + base + ".txt")), "");
  EXPECT_EQ(test::read_all(at("Reject/Отказы_" + base + "_2.txt")), "9250001122\n");
  EXPECT_EQ(test::read_all(at("Reject/Отказы_" + base + "_3.txt")), "9039998877\n");
  EXPECT_EQ(app_->last_report_path, at("Reports/" + base + "_3.xlsx"));
  EXPECT_EQ(app_files::load_history_file(data() / "history.json").size(), 3u);

  // A reject list left over alone also moves the pair on.
  fakes_.clock->advance(std::chrono::minutes(1));
  test::write_file(at("Reject/Отказы_Рассылка_14_06_2025_10_31.txt"), "old\n");
  deliver(UiMsg{UiMsg::Finished{{kBroadcast[0]}, std::nullopt}});
  EXPECT_EQ(app_->last_report_path, at("Reports/Рассылка_14_06_2025_10_31_2.xlsx"));
  EXPECT_EQ(test::read_all(at("Reject/Отказы_Рассылка_14_06_2025_10_31.txt")), "old\n");
}

TEST_F(RunEnd, AnErrorWithoutRecordsWritesNothing) {
  app_->running = true;
  // A retry list left from an earlier run; a failure with no records must leave it as it is.
  app_->failed_phones = {"earlier"};
  app_->phones = {"1"};
  app_->phone_status = {R::InProgress};
  // A failed end with no records: only the error is shown, and nothing is written, opened,
  // notified or journaled.
  deliver(UiMsg{UiMsg::Finished::failed("Chrome не открылся")});
  EXPECT_FALSE(app_->running);
  EXPECT_EQ(app_->last_error, "Chrome не открылся");
  // The phone still in progress goes back to pending.
  EXPECT_EQ(app_->phone_status, std::vector<R>{R::Pending});
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"earlier"});
  EXPECT_EQ(files_in("Reports"), 0u);
  EXPECT_EQ(files_in("Reject"), 0u);
  EXPECT_FALSE(fs::exists(data() / "daily.toml"));
  EXPECT_FALSE(fs::exists(data() / "history.json"));
  EXPECT_FALSE(app_->last_report_path);
  EXPECT_TRUE(fakes_.shell->opened.empty());
  fakes_.threads->run();
  EXPECT_TRUE(fakes_.shell->notifications.empty());
  EXPECT_TRUE(app_->journal.empty());
}

TEST_F(RunEnd, AnErrorThatBringsRecordsStillGetsItsOutputs) {
  // An error that comes with records still writes the report, fills the retry list and notifies;
  // the error is shown as well.
  deliver(UiMsg{UiMsg::Finished{{kBroadcast[0], kBroadcast[1]}, "сессия браузера оборвалась"}});
  EXPECT_EQ(app_->last_error, "сессия браузера оборвалась");
  EXPECT_TRUE(fs::exists(at(std::string("Reports/Рассылка_") + kStamp + ".xlsx")));
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"9250001122"});
  fakes_.threads->run();
  EXPECT_EQ(fakes_.shell->notifications.size(), 1u);
}

TEST_F(RunEnd, FoldersRemovedSinceTheStartAreMadeAgainForEveryKindOfRun) {
  const fs::path broadcast = at(std::string("Reports/Рассылка_") + kStamp + ".xlsx");
  const fs::path avito = at(std::string("Reports/Авито_") + kStamp + ".xlsx");
  const fs::path email = at(std::string("Reports/Email_") + kStamp + ".xlsx");
  // Each pair is an end message and the report it must write. The Avito message holds records of
  // listing, seller, status, time and success, then the seller keys to add, then an optional
  // error.
  const std::vector<std::pair<UiMsg, fs::path>> runs = {
      {UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}}, broadcast},
      {UiMsg{UiMsg::AvitoFinished{{{"https://l/1", "https://s/1", "Отправлено", "", true}}, {"https://s/1"}, {}}},
       avito}};
  for (const auto& [msg, report] : runs) {
    // All three folders go before each end, so each end must remake the ones it writes to.
    fs::remove_all(data() / "Reports");
    fs::remove_all(data() / "Reject");
    fs::remove_all(data() / "Avito");
    deliver(msg);
    EXPECT_FALSE(app_->last_error) << *app_->last_error;
    // The broadcast report has a header and four rows, the Avito report a header and one row.
    EXPECT_EQ(first_column(report).size(), 2u + (report == broadcast ? 3u : 0u)) << u8(report);
    EXPECT_EQ(files_in("Reject"), 1u);
    EXPECT_EQ(app_->last_report_path, report);
    EXPECT_EQ(fakes_.shell->opened.back(), u8(report));
  }
  // The Avito folder was remade and the ledger holds the one seller written to.
  EXPECT_EQ(core::ContactedLedger::load(at("Avito/contacted.json")).keys, std::set<std::string>{"https://s/1"});
  fs::remove_all(data() / "Reports");
  fs::remove_all(data() / "Reject");
  // The e-mail end gets the same treatment with its own channel; header plus three records makes
  // four rows.
  deliver(EmailMsg{EmailMsg::Finished{kCampaign, std::nullopt}});
  EXPECT_EQ(first_column(email).size(), 4u);
  EXPECT_EQ(files_in("Reject"), 1u);
}

TEST_F(RunEnd, OutputsThatCannotBeWrittenSayWhatHappenedToEach) {
  // A file where the folders should be: what even a user with every right cannot write through.
  fs::remove_all(data() / "Reports");
  test::write_file(data() / "Reports", "");
  deliver(UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}});
  const fs::path report = at(std::string("Reports/Рассылка_") + kStamp + ".xlsx");
  const fs::path reject = at(std::string("Reject/Отказы_Рассылка_") + kStamp + ".txt");
  ASSERT_TRUE(app_->last_error);
  // The failure names the report's own path, then its reason.
  EXPECT_TRUE(app_->last_error->starts_with("Отчёт XLSX: " + u8(report) + ": ")) << *app_->last_error;
  // The reject list went and says so; the report is neither offered nor opened.
  EXPECT_EQ(app_->journal.back(), "Сохранено: " + u8(reject));
  EXPECT_EQ(test::read_all(reject), "9250001122\n9039998877\n");
  // A report that failed is neither remembered as the last report nor opened.
  EXPECT_FALSE(app_->last_report_path);
  EXPECT_TRUE(fakes_.shell->opened.empty());
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"9250001122"});
  // The history entry names no report that was not written.
  const auto history = app_files::load_history_file(data() / "history.json");
  ASSERT_EQ(history.size(), 1u);
  // The history is still written, with an empty report path in place of a file that does not
  // exist.
  EXPECT_EQ(history[0].report_path, "");

  // Neither file and no history: no "Сохранено" at all, each failure its own line.
  fs::remove_all(data() / "Reject");
  test::write_file(data() / "Reject", "");
  fs::remove(data() / "history.json");
  fs::create_directories(data() / "history.json");
  // Cleared so the indices below count only this end's lines.
  app_->journal.clear();
  deliver(UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}});
  // One line per failure in the order report, reject list, history, and none starting with
  // "Сохранено".
  ASSERT_EQ(app_->journal.size(), 3u);
  EXPECT_TRUE(app_->journal[0].starts_with("Отчёт XLSX: ")) << app_->journal[0];
  EXPECT_TRUE(app_->journal[1].starts_with("Файл отказов: " + u8(reject) + ": ")) << app_->journal[1];
  EXPECT_TRUE(app_->journal[2].starts_with("История рассылок не сохранена: ")) << app_->journal[2];

  // The same for an Avito run, whose reject list and ledger now say so too.
  fs::remove_all(data() / "Avito");
  test::write_file(data() / "Avito", "");
  app_->journal.clear();
  deliver(UiMsg{UiMsg::AvitoFinished{{{"https://l/1", "https://s/1", "Отправлено", "", true}}, {"https://s/1"}, {}}});
  // The Avito end gives five lines: the ledger failure first, then the three output failures, then
  // its summary without a report path.
  ASSERT_EQ(app_->journal.size(), 5u);
  // The ledger line warns that the next run may write to the same sellers again.
  EXPECT_EQ(app_->journal[0], "Список продавцов, которым уже писали, не сохранён (" + u8(at("Avito/contacted.json")) +
                                  "): следующий запуск может написать им снова.");
  EXPECT_TRUE(app_->journal[1].starts_with("Отчёт XLSX: ")) << app_->journal[1];
  EXPECT_TRUE(app_->journal[2].starts_with("Файл отказов: ")) << app_->journal[2];
  EXPECT_TRUE(app_->journal[3].starts_with("История рассылок не сохранена: ")) << app_->journal[3];
  EXPECT_EQ(app_->journal[4], "Авито: отправлено 1.");
  EXPECT_TRUE(fakes_.shell->opened.empty());
}

// One reading of a run's records for the bar, the history and the notification: only the
// failed are errors; the unconfirmed, the not reached and the skipped keep figures of their own.
TEST_F(RunEnd, EveryPlaceCountsTheRunTheSameWay) {
  // Two sent, one failed, one unconfirmed, one excluded, one marked as a repeat of an earlier
  // recipient and one marked as not reached for the daily limit. The excluded and the repeat
  // together make skipped 2.
  const std::vector<DeliveryRecord> records = {
      {"9000000001", "", "10:01:00", true},
      {"9000000002", "", "10:01:10", true},
      {"9000000003", "чат не открылся", "10:02:00", false},
      {"9000000004", std::string(gui::automation::kSendNotConfirmed), "10:03:00", false},
      {"9000000005", "Исключён (файл отказных)", "10:03:00", false},
      {"9000000006", std::string(core::kRepeatMark) + ": 9000000001", "", false},
      {"9000000007", std::string(core::kNotReachedMark) + ": дневной лимит", "", false},
  };
  const struct Case {
    const char* name;
    bool email;
  } cases[] = {{"broadcast", false}, {"campaign", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so each case's notification is compared on its own.
    fakes_.shell->notifications.clear();
    if (c.email) {
      // The campaign's bar keeps its own figures for failed, unconfirmed and not reached.
      app_->email_running = true;
      deliver(EmailMsg{EmailMsg::Finished{records, std::nullopt}});
      EXPECT_EQ(app_->email_progress_failed, 1u);
      EXPECT_EQ(app_->email_progress_unconfirmed, 1u);
      EXPECT_EQ(app_->email_progress_not_reached, 1u);
    } else {
      app_->running = true;
      deliver(UiMsg{UiMsg::Finished{records, std::nullopt}});
      EXPECT_EQ(app_->progress_sent, 2u);
      EXPECT_EQ(app_->progress_failed, 1u);
      EXPECT_EQ(app_->progress_unconfirmed, 1u);
      EXPECT_EQ(app_->progress_not_reached, 1u);
      EXPECT_EQ(app_->progress_skipped, 2u);
    }
    // Each kind writes to its own history file.
    const auto history = app_files::load_history_file(data() / (c.email ? "email_history.json" : "history.json"));
    ASSERT_FALSE(history.empty());
    const app_files::HistoryEntry& e = history.front();
    // The total counts all seven records, the repeat and the not reached included.
    EXPECT_EQ((std::vector<uint64_t>{e.total, e.sent, e.failed, e.unconfirmed, e.not_reached, e.skipped}),
              (std::vector<uint64_t>{7, 2, 1, 1, 1, 2}));
    fakes_.threads->run();
    // Each figure after the delivered count appears only when it is not zero, in a fixed order.
    EXPECT_EQ(fakes_.shell->notifications,
              (std::vector<test::Notification>{
                  {kSummary, "Доставлено: 2 · ошибок: 1 · не подтверждено: 1 · очередь не дошла: 1 · пропущено: 2"}}));
  }
}

// history.json written before the figures of their own were kept still loads, with them 0.
TEST_F(RunEnd, AHistoryFileOfAnEarlierVersionStillLoads) {
  // An entry carrying only the older fields, without unconfirmed, not reached or skipped.
  test::write_file(data() / "history.json",
                   R"([{"date": "01.02.2026 10:00", "messenger": "WhatsApp", "total": 5, "sent": 3, "failed": 2,)"
                   R"( "report_path": "C:\\Velisto\\Reports\\r.xlsx"}])");
  // The missing fields load as zero.
  EXPECT_EQ(app_->load_history(), (std::vector<app_files::HistoryEntry>{
                                      {"01.02.2026 10:00", "WhatsApp", 5, 3, 2, "C:\\Velisto\\Reports\\r.xlsx"}}));
  // A new entry goes before it, and the old one is kept as it was.
  app_->running = true;
  // The new entry goes first with kBroadcast's one skipped; the old one moves to index 1 with its
  // failed count kept.
  deliver(UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}});
  const auto entries = app_->load_history();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].failed, 2u);
  EXPECT_EQ(entries[0].skipped, 1u);
}

TEST_F(RunEnd, NotificationFollowsTheSettingAndLeavesOutZeroErrors) {
  // Both records succeeded, so the notification gives only the delivered count.
  deliver(UiMsg{UiMsg::Finished{{kBroadcast[0], kBroadcast[3]}, std::nullopt}});
  fakes_.threads->run();
  EXPECT_EQ(fakes_.shell->notifications, (std::vector<test::Notification>{{kSummary, "Доставлено: 2"}}));
  // With notifications off none is added, and a report that fails to open still counts as an
  // attempt in the fake and sets no error.
  app_->config.notify_on_finish = false;
  fakes_.shell->fail_open = true;  // a report that cannot be opened is ignored
  deliver(UiMsg{UiMsg::Finished{kBroadcast, std::nullopt}});
  fakes_.threads->run();
  EXPECT_EQ(fakes_.shell->notifications.size(), 1u);
  EXPECT_EQ(fakes_.shell->opened.size(), 2u);
  EXPECT_FALSE(app_->last_error);
}

TEST_F(RunEnd, AnAvitoRunExtendsTheLedgerAndWritesItsOwnFiles) {
  // Seller a is already in the ledger before the run.
  test::write_file(at("Avito/contacted.json"), R"(["https://www.avito.ru/user/a"])");
  app_->running = true;
  app_->messenger = Messenger::WhatsApp;
  // An Avito end does not touch the retry list a broadcast left.
  app_->failed_phones = {"from a broadcast"};
  const std::vector<AvitoRecord> records = {
      {"https://www.avito.ru/l/1", "https://www.avito.ru/user/B/", "Отправлено", "10:01:00", true},
      {"https://www.avito.ru/l/2", "https://www.avito.ru/user/a", "Пропущен — уже писали", "10:02:00", false},
      {"https://www.avito.ru/l/3", "https://www.avito.ru/user/c", "Отправлено", "10:03:00", true},
  };
  deliver(UiMsg{UiMsg::AvitoFinished{records, {"https://www.avito.ru/user/B/", "https://www.avito.ru/user/c"}, {}}});

  EXPECT_FALSE(app_->running);
  EXPECT_FALSE(app_->last_error);
  const auto ledger = core::ContactedLedger::load(at("Avito/contacted.json"));
  // The keys are kept in one form: the host without www, the path lowercased, any trailing slash
  // dropped; so B/ becomes b and a stays one key.
  EXPECT_EQ(ledger.keys,
            (std::set<std::string>{"https://avito.ru/user/a", "https://avito.ru/user/b", "https://avito.ru/user/c"}));
  // The shown count follows the ledger: one old seller and two new.
  EXPECT_EQ(app_->avito_contacted_count, 3u);

  const fs::path report = at(std::string("Reports/Авито_") + kStamp + ".xlsx");
  EXPECT_EQ(app_->last_report_path, report);
  EXPECT_EQ(first_column(report).size(), 4u);
  // The Avito reject list holds the listing URL and its status joined by a tab, the skipped seller
  // included.
  EXPECT_EQ(test::read_all(at(std::string("Reject/Отказы_Авито_") + kStamp + ".txt")),
            "https://www.avito.ru/l/2\tПропущен — уже писали\n");
  EXPECT_FALSE(fs::exists(data() / "daily_avito.toml"));  // counted by the loop
  EXPECT_FALSE(fs::exists(data() / "daily.toml"));
  // Recorded under the messenger chosen when the run ended; the skipped seller has not failed.
  EXPECT_EQ(app_files::load_history_file(data() / "history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "WhatsApp", 3, 2, 0, u8(report), 0, 0, 1}}));
  EXPECT_EQ(app_->journal.back(), "Авито: отправлено 2. Отчёт: " + u8(report));
  EXPECT_EQ(app_->failed_phones, std::vector<std::string>{"from a broadcast"});
  EXPECT_EQ(fakes_.shell->opened, std::vector<std::string>{u8(report)});
  fakes_.threads->run();
  EXPECT_EQ(fakes_.shell->notifications, (std::vector<test::Notification>{{kSummary, "Доставлено: 2 · пропущено: 1"}}));
}

// A seller skipped as written to before and a send that may have gone each have their own
// figure; neither is counted as an error in the bar, the history or the notification.
TEST_F(RunEnd, AnAvitoRunCountsSkippedAndUnconfirmedApartFromFailures) {
  app_->running = true;
  const std::string not_confirmed(gui::automation::kSendNotConfirmed);
  const std::vector<AvitoRecord> records = {
      {"https://www.avito.ru/l/1", "https://www.avito.ru/user/a", "Отправлено", "10:01:00", true},
      {"https://www.avito.ru/l/2", "https://www.avito.ru/user/b", "Пропущен — уже писали", "10:02:00", false},
      {"https://www.avito.ru/l/3", "https://www.avito.ru/user/c", not_confirmed, "10:03:00", false},
      {"https://www.avito.ru/l/4", "https://www.avito.ru/user/d", "поле ввода сообщения не появилось", "10:04:00",
       false},
      {"https://www.avito.ru/l/5", "https://www.avito.ru/user/e", "Отправлено", "10:05:00", true},
  };
  // The unconfirmed seller c is passed among the keys to add, together with the two sent.
  deliver(UiMsg{UiMsg::AvitoFinished{
      records, {"https://www.avito.ru/user/a", "https://www.avito.ru/user/c", "https://www.avito.ru/user/e"}, {}}});
  EXPECT_EQ(app_->progress_sent, 2u);
  EXPECT_EQ(app_->progress_skipped, 1u);
  EXPECT_EQ(app_->progress_unconfirmed, 1u);
  EXPECT_EQ(app_->progress_failed, 1u);
  const auto history = app_files::load_history_file(data() / "history.json");
  ASSERT_EQ(history.size(), 1u);
  const app_files::HistoryEntry& entry = history[0];
  // Of five records only one is a failure; the skipped and the unconfirmed are not errors.
  EXPECT_EQ(entry.total, 5u);
  EXPECT_EQ(entry.sent, 2u);
  EXPECT_EQ(entry.failed, 1u);
  fakes_.threads->run();
  EXPECT_EQ(
      fakes_.shell->notifications,
      (std::vector<test::Notification>{{kSummary, "Доставлено: 2 · ошибок: 1 · не подтверждено: 1 · пропущено: 1"}}));
  // The unconfirmed seller is kept: the next run does not write to them again.
  EXPECT_TRUE(core::ContactedLedger::load(at("Avito/contacted.json")).contains("https://m.avito.ru/user/c"));
}

TEST_F(RunEnd, AvitoEndings) {
  app_->running = true;
  // An Avito run that fails before any record writes no report and no ledger.
  deliver(UiMsg{UiMsg::AvitoFinished::failed("Не удалось запустить WebDriver: нет Chrome")});
  EXPECT_FALSE(app_->running);
  EXPECT_EQ(app_->last_error, "Не удалось запустить WebDriver: нет Chrome");
  EXPECT_EQ(files_in("Reports"), 0u);
  EXPECT_FALSE(fs::exists(at("Avito/contacted.json")));

  // Broken off after writing to one seller: that seller is remembered and the run reported.
  deliver(UiMsg{UiMsg::AvitoFinished{
      {{"https://l/1", "https://s/1", "Отправлено", "", true}}, {"https://s/1"}, "страница не загрузилась"}});
  // Broken off after one seller: the error is shown, the seller is in the ledger and a report was
  // written.
  EXPECT_EQ(app_->last_error, "страница не загрузилась");
  EXPECT_EQ(core::ContactedLedger::load(at("Avito/contacted.json")).keys, std::set<std::string>{"https://s/1"});
  EXPECT_EQ(files_in("Reports"), 1u);
  // A Reject folder removed since the start is made again.
  fs::remove_all(data() / "Reject");
  app_->last_error.reset();
  deliver(UiMsg{UiMsg::AvitoFinished{{{"https://l/2", "", "нет кнопки", "", false}}, {}, {}}});
  EXPECT_FALSE(app_->last_error);
  EXPECT_TRUE(app_->journal.back().starts_with("Авито: отправлено 0. Отчёт: "));
}

TEST_F(RunEnd, AnEmailCampaignWritesItsOwnFilesAndHistory) {
  app_->set_emails({core::EmailRecipient::plain("anna@example.com"), core::EmailRecipient::plain("ivan@example.com"),
                    core::EmailRecipient::plain("olga@example.com"), core::EmailRecipient::plain("dima@example.com")});
  // Four addresses and three records; the fourth, still in progress, goes back to pending.
  app_->email_status = {R::Sent, R::Failed, R::Sent, R::InProgress};
  app_->email_running = true;
  // A broken e-mail history file: the end still writes its entry, and reading afterwards gives
  // that entry alone.
  test::write_file(data() / "email_history.json", "{ broken");
  deliver(EmailMsg{EmailMsg::Finished{kCampaign, std::nullopt}});

  EXPECT_FALSE(app_->email_running);
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(app_->email_status, (std::vector<R>{R::Sent, R::Failed, R::Sent, R::Pending}));
  EXPECT_FALSE(fs::exists(data() / "daily_email.toml"));  // counted by the campaign
  const fs::path report = at(std::string("Reports/Email_") + kStamp + ".xlsx");
  EXPECT_EQ(app_->last_report_path, report);
  EXPECT_EQ(first_column(report),
            (std::vector<std::string>{"Номер", "anna@example.com", "ivan@example.com", "olga@example.com"}));
  // The refused address is the only line of the campaign's reject list.
  EXPECT_EQ(test::read_all(at(std::string("Reject/Отказы_Email_") + kStamp + ".txt")), "ivan@example.com\n");
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"ivan@example.com"});
  // Total 3, sent 2, failed 1 and the report; the remaining figures are zero.
  EXPECT_EQ(app_files::load_history_file(data() / "email_history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "Email", 3, 2, 1, u8(report)}}));
  EXPECT_FALSE(fs::exists(data() / "history.json"));
  // The campaign's journal line names the report alone, although its reject list was written too.
  EXPECT_EQ(app_->journal.back(), "Сохранено: " + u8(report));
  EXPECT_EQ(fakes_.shell->opened, std::vector<std::string>{u8(report)});
  fakes_.threads->run();
  EXPECT_EQ(fakes_.shell->notifications, (std::vector<test::Notification>{{kSummary, "Доставлено: 2 · ошибок: 1"}}));
  // No repaint is asked for while the e-mail end is handled.
  EXPECT_EQ(fakes_.repaints->now, 0);  // e-mail messages ask for no repaint of their own
}

TEST_F(RunEnd, EmailEndings) {
  app_->email_running = true;
  app_->failed_emails = {"earlier@example.com"};
  // A failed campaign with no records writes nothing and keeps the earlier retry list.
  deliver(EmailMsg{EmailMsg::Finished::failed("SMTP: соединение не установлено")});
  EXPECT_FALSE(app_->email_running);
  EXPECT_EQ(app_->last_error, "SMTP: соединение не установлено");
  EXPECT_EQ(files_in("Reports"), 0u);
  EXPECT_FALSE(fs::exists(data() / "email_history.json"));
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"earlier@example.com"});

  // An error that comes with one refused record replaces the retry list with that address and adds
  // one history entry.
  deliver(EmailMsg{EmailMsg::Finished{{kCampaign[1]}, "SMTP: соединение оборвалось"}});
  EXPECT_EQ(app_->last_error, "SMTP: соединение оборвалось");
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"ivan@example.com"});
  EXPECT_EQ(app_files::load_history_file(data() / "email_history.json").size(), 1u);

  // With Reject blocked a campaign's end still sets no error; the reject list's failure is written
  // to the journal only.
  fs::remove_all(data() / "Reject");
  test::write_file(data() / "Reject", "");
  app_->last_error.reset();
  deliver(EmailMsg{EmailMsg::Finished{kCampaign, std::nullopt}});
  EXPECT_FALSE(app_->last_error);
  EXPECT_TRUE(std::any_of(app_->journal.begin(), app_->journal.end(),
                          [](const std::string& l) { return l.starts_with("Файл отказов: "); }));
}

// A letter the server never confirmed may have arrived: it is listed with the refused ones,
// but the retry leaves it out.
TEST_F(RunEnd, AnUnconfirmedLetterIsNotRetried) {
  // The unconfirmed note followed by the server's detail in brackets.
  const std::string unconfirmed = std::string(email_send::kUnconfirmedNote) + " (server response timeout)";
  app_->email_running = true;
  deliver(
      EmailMsg{EmailMsg::Finished{{kCampaign[1], {"olga@example.com", unconfirmed, "10:03:00", false}}, std::nullopt}});
  // Both addresses go to the reject list; only the refused one goes back to the retry list.
  EXPECT_EQ(test::read_all(at(std::string("Reject/Отказы_Email_") + kStamp + ".txt")),
            "ivan@example.com\nolga@example.com\n");
  EXPECT_EQ(app_->failed_emails, std::vector<std::string>{"ivan@example.com"});
  // One error; the other its own figure.
  EXPECT_EQ(app_files::load_history_file(data() / "email_history.json").at(0).failed, 1u);
  EXPECT_EQ(app_files::load_history_file(data() / "email_history.json").at(0).unconfirmed, 1u);
}

TEST_F(RunEnd, ResultsFromTheEnginesResultType) {
  // The outer context of a failed broadcast result becomes the error, with no records.
  auto broadcast = finished_message(automation::BroadcastResult(core::make_error("x").context("y")));
  EXPECT_TRUE(broadcast.records.empty());
  EXPECT_EQ(broadcast.error, "y");
  // A successful e-mail result passes its records on unchanged and sets no error.
  auto email = EmailMsg::Finished::of(core::Result<std::vector<DeliveryRecord>>(kCampaign));
  EXPECT_EQ(email.records, kCampaign);
  EXPECT_FALSE(email.error);
  automation::AvitoRunResult broken_off;
  broken_off.records = {{"https://l/1", "https://s/1", "Отправлено", "", true}};
  broken_off.new_keys = {"https://s/1"};
  // A broken-off Avito result keeps its records and keys, and its failure's outer context becomes
  // the error.
  broken_off.failure = core::make_error("страница").context("страница не загрузилась");
  auto avito = finished_message(std::move(broken_off));
  EXPECT_EQ(avito.records.size(), 1u);
  EXPECT_EQ(avito.keys, std::vector<std::string>{"https://s/1"});
  EXPECT_EQ(avito.error, "страница не загрузилась");
  // An empty Avito result carries no error.
  EXPECT_FALSE(finished_message(automation::AvitoRunResult{}).error);
}

}  // namespace
}  // namespace ostrel::gui::app
