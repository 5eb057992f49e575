// A run's files on a data folder that cannot take them: the start-up says so, a run whose day
// counter or ledger cannot be written does not start, and a run cut off before its end (a kill,
// a crash, a power cut) is told at the next start with how far it got.
#include <gtest/gtest.h>

#include <functional>

#include "app_files/history.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/run_files.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRunStamp = "14_06_2025_10_30_";  // the fake clock's minute
constexpr const char* kCannotKeep = "Запуск отменён: не удаётся записать в папку данных (";
constexpr const char* kNotWritable = "Папка данных недоступна для записи: ";

std::string u8(const fs::path& p) { return core::path_to_utf8(p); }

class RunFiles : public test::AppTest {
 protected:
  // Fills the inputs of all three kinds of run (three phones and a message, one e-mail address
  // with its letter, an Avito search page and message), so any start in a case table below has
  // something to send and can only be refused for the folder.
  void ready_all_kinds() {
    app_->set_phones({"9001112233", "9004445566", "9007778899"});
    app_->message = "Здравствуйте!";
    ready_email_letter();
    app_->set_emails({core::EmailRecipient::plain("anna@example.com")});
    app_->avito_url = "https://www.avito.ru/moskva/telefony";
    app_->avito_message = "Здравствуйте!";
  }
  // Replaces what stands at the path by a regular file or a folder.
  void put_file(const fs::path& at) {
    // The path may hold a folder with contents or a file, so remove_all clears either before an
    // empty regular file is written in its place.
    fs::remove_all(at);
    test::write_file(at, "");
  }
  // The folder counterpart of put_file: whatever stood at the path is cleared first, then the
  // folder and any missing parents are made.
  void put_folder(const fs::path& at) {
    fs::remove_all(at);
    fs::create_directories(at);
  }
};

// Each case puts something in the way of one path a kind of run writes to, starts that kind, and
// expects a refusal that names the path, then a normal start once the path is mended.
TEST_F(RunFiles, ARunWhoseDayCounterOrLedgerCannotBeWrittenDoesNotStart) {
  struct Case {
    const char* what;
    std::function<void()> mishap;
    std::function<void()> start;
    // The refusal's text must name this exact path right after kCannotKeep, so it is the path the
    // mishap blocks, not its parent folder.
    fs::path named;  // the path the reason names
  };
  // The broadcast cases block daily.toml and Reject, the e-mail cases daily_email.toml and
  // Reports, the Avito cases the Avito folder and daily_avito.toml; each start is paired with a
  // path its own kind of run needs.
  const std::vector<Case> cases = {
      {"daily.toml is a folder", [&] { put_folder(data() / "daily.toml"); }, [&] { app_->start_broadcast(fakes_.ui); },
       data() / "daily.toml"},
      {"Reject is a file", [&] { put_file(data() / "Reject"); }, [&] { app_->start_broadcast(fakes_.ui); },
       data() / "Reject"},
      {"daily_email.toml is a folder", [&] { put_folder(data() / "daily_email.toml"); },
       [&] { app_->start_email_campaign(fakes_.ui); }, data() / "daily_email.toml"},
      {"Reports is a file", [&] { put_file(data() / "Reports"); }, [&] { app_->start_email_campaign(fakes_.ui); },
       data() / "Reports"},
      {"Avito is a file", [&] { put_file(data() / "Avito"); }, [&] { app_->start_avito(fakes_.ui); }, data() / "Avito"},
      {"daily_avito.toml is a folder", [&] { put_folder(data() / "daily_avito.toml"); },
       [&] { app_->start_avito(fakes_.ui); }, data() / "daily_avito.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh app per case, so running flags, journal lines and errors from the previous case do
    // not carry over; building it before the mishap keeps the start-up check from seeing the
    // damage, and the refusal must come from the start itself.
    build_app();
    ready_all_kinds();
    c.mishap();
    c.start();
    // ASSERT, not EXPECT: the text below is read through the optional, so a missing refusal must
    // end the case before it is dereferenced.
    ASSERT_TRUE(app_->last_error);
    EXPECT_TRUE(app_->last_error->starts_with(kCannotKeep + u8(c.named))) << *app_->last_error;
    // Neither kind is marked running and the journal is empty: the refusal comes before the run
    // leaves any trace.
    EXPECT_FALSE(app_->running);
    EXPECT_FALSE(app_->email_running);
    EXPECT_TRUE(app_->journal.empty());
    // Running the queued work shows that nothing was queued for the engines, so the refused start
    // reached no send.
    fakes_.threads->run();
    EXPECT_TRUE(fakes_.engines->calls.empty());
    // Mended, the same start goes.
    fs::remove_all(c.named);
    ASSERT_TRUE(core::ensure_standard_dirs(data()).ok());
    c.start();
    EXPECT_FALSE(app_->last_error) << *app_->last_error;
    // Either flag may be the one set: e-mail starts set email_running, while broadcast and Avito
    // starts set running.
    EXPECT_TRUE(app_->running || app_->email_running);
    fakes_.threads->run();
    app_->pump(fakes_.ui);
    // The mended start did reach the engines; clearing their calls lets the next case's empty
    // check hold.
    EXPECT_FALSE(fakes_.engines->calls.empty());
    fakes_.engines->calls.clear();
  }
}

TEST_F(RunFiles, TheStartSaysWhenTheDataFolderCannotBeWritten) {
  // A start on the untouched folder the fixture made says nothing, so any notice below comes from
  // the damage.
  EXPECT_FALSE(app_->last_error);
  for (const char* mishap : {"Reject is a file", "daily.toml is a folder"}) {
    SCOPED_TRACE(mishap);
    // Each mishap gets a fresh, empty data folder, so the obstacle of the previous pass is gone
    // before the next is laid.
    fs::remove_all(data());
    fs::create_directories(data());
    if (std::string_view(mishap).starts_with("Reject"))
      put_file(data() / "Reject");
    else
      put_folder(data() / "daily.toml");
    // Building the app is the start under test; no run is asked for.
    build_app();
    ASSERT_TRUE(app_->last_error);
    EXPECT_TRUE(app_->last_error->starts_with(kNotWritable)) << *app_->last_error;
    // The journal tells it first (a counter in the folder's way may add its own line).
    ASSERT_FALSE(app_->journal.empty());
    // Checked on the first journal line, since a blocked counter may add its own line after it.
    EXPECT_TRUE(app_->journal.front().starts_with(kNotWritable)) << app_->journal.front();
  }
}

TEST_F(RunFiles, ARunCutOffBeforeItsEndIsToldAtTheNextStart) {
  ready_all_kinds();
  // The messenger chosen here gives the label the cut-off notice shows for the broadcast.
  app_->messenger = Messenger::Telegram;
  // Both runs are only started; the queued work is never run, so their ends never come.
  app_->start_broadcast(fakes_.ui);
  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  app_->start_email_campaign(fakes_.ui);
  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  // What the loops add as each send ends; then the process dies: nothing reaches the end.
  const core::RunFiles broadcast = core::run_files(data(), core::RunKind::Broadcast, kRunStamp);
  const core::RunFiles email = core::run_files(data(), core::RunKind::Email, kRunStamp);
  // Two successful sends, no rejects, and progress lines of a state and a phone joined by a tab:
  // two started and sent, the third phone never started. The notice below reads this as 2 of 3
  // processed and 1 not reached. The e-mail run gets no lines at all, so it reads as 0 of 1.
  test::write_file(broadcast.success_lines, "10:30:05 , 9001112233\n10:30:40 , 9004445566\n");
  test::write_file(broadcast.reject_lines, "");
  test::write_file(broadcast.progress_lines,
                   "начато\t9001112233\nотправлено\t9001112233\nначато\t9004445566\nотправлено\t9004445566\n");
  // Dropping the app with both runs still marked as running and no end delivered stands for the
  // process dying.
  app_.reset();

  // A new start over the same data folder, which must find and tell both cut-off runs.
  app_ = fakes_.create();
  ASSERT_TRUE(app_->last_error);
  // The broadcast notice gathers the two written to into written_to as an exclusion file and
  // offers the retry control for the one left.
  const std::string told_broadcast =
      "Прошлая рассылка (Telegram, начата 14.06.2025 10:30) была прервана: обработано 2 из 3 — отправлено 2, могло "
      "уйти 0, отказов 0, не дошла очередь до 1. Всех, кому писали или могли написать (2), программа собрала в файл " +
      u8(broadcast.written_to) +
      ": укажите его файлом исключений и запустите тот же список — им повторно не уйдёт. Остальным (1) сообщение "
      "отправит кнопка «Дослать остальным» в строке состояния: тем, кому оно ушло или могло уйти, повторно не уйдёт. "
      "Отказы — в файле " +
      u8(broadcast.reject_lines) + ". Не запускайте тот же список целиком ещё раз без этого файла исключений.";
  // Nobody written to: no empty file is offered, and the control sends the letter.
  const std::string told_email =
      "Прошлая рассылка (Email, начата 14.06.2025 10:30) была прервана: обработано 0 из 1 — отправлено 0, могло "
      "уйти 0, отказов 0, не дошла очередь до 1. Ни одному адресу письмо не ушло и не могло уйти. Кнопка «Дослать "
      "остальным» в строке состояния отправит его всем, кому оно не ушло (1).";
  // Both notices go to the journal, broadcast first; last_error keeps only the later one.
  EXPECT_EQ(app_->journal, (std::vector<std::string>{told_broadcast, told_email}));
  EXPECT_EQ(app_->last_error, told_email);
  // The cut-off run is written into the history as total 3, sent 2, failed 0, with the success
  // lines in the report field, then unconfirmed 0, not reached 1, skipped 0, and the progress
  // file's name in the last field.
  EXPECT_EQ(app_files::load_history_file(data() / "history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "Telegram", 3, 2, 0, u8(broadcast.success_lines),
                                                   0, 1, 0, u8(broadcast.progress_lines.filename())}}));
  EXPECT_EQ(app_files::load_history_file(data() / "email_history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "Email", 1, 0, 0, u8(email.success_lines), 0, 1,
                                                   0, u8(email.progress_lines.filename())}}));
  // Nobody got the letter, so no empty file of those written to is made for the e-mail run.
  EXPECT_FALSE(fs::exists(email.written_to));

  // Told once.
  app_ = fakes_.create();
  EXPECT_FALSE(app_->last_error);
  EXPECT_EQ(app_files::load_history_file(data() / "history.json").size(), 1u);
}

// Per-recipient lines past their bound tell nothing: the run is told from its per-send files, and
// no empty file is offered as the list of everyone written to.
TEST_F(RunFiles, ACutOffRunWhoseLinesCannotBeReadIsToldFromItsPerSendFiles) {
  ready_all_kinds();
  app_->messenger = Messenger::Telegram;
  app_->start_broadcast(fakes_.ui);
  ASSERT_FALSE(app_->last_error) << *app_->last_error;
  const core::RunFiles broadcast = core::run_files(data(), core::RunKind::Broadcast, kRunStamp);
  test::write_file(broadcast.success_lines, "10:30:05 , 9001112233\n10:30:40 , 9004445566\n");
  test::write_file(broadcast.reject_lines, "");
  // An empty progress file grown to 257 MiB puts its lines past the bound the reader keeps,
  // without writing data to disk.
  test::write_file(broadcast.progress_lines, "");
  fs::resize_file(broadcast.progress_lines, 257ull * 1024 * 1024);  // sparse: nothing is written
  app_.reset();

  app_ = fakes_.create();
  ASSERT_TRUE(app_->last_error);
  // With the progress lines unreadable, the notice counts from the success lines alone (2 of 3, 2
  // sent) and points at the success and reject files instead of offering an exclusion file.
  EXPECT_EQ(*app_->last_error,
            "Прошлая рассылка (Telegram, начата 14.06.2025 10:30) была прервана: обработано 2 из 3, отправлено 2. "
            "Кому уже отправлено — в файле " +
                u8(broadcast.success_lines) + ", отказы — в файле " + u8(broadcast.reject_lines) +
                ". Не запускайте тот же список целиком ещё раз.");
  // The journal names the unreadable progress file first with its reason, then the notice itself.
  ASSERT_EQ(app_->journal.size(), 2u);
  EXPECT_TRUE(app_->journal.front().starts_with(u8(broadcast.progress_lines) + ": ")) << app_->journal.front();
  EXPECT_FALSE(fs::exists(broadcast.written_to));
  // Unlike the readable case, not reached is 0 here: without progress lines there is no way to
  // tell who was left.
  EXPECT_EQ(app_files::load_history_file(data() / "history.json"),
            (std::vector<app_files::HistoryEntry>{{"14.06.2025 10:30", "Telegram", 3, 2, 0, u8(broadcast.success_lines),
                                                   0, 0, 0, u8(broadcast.progress_lines.filename())}}));
}

TEST_F(RunFiles, AMarkerThatCannotBeReadStillTellsOfTheCutOffRunAndIsKeptAside) {
  struct Case {
    const char* what;
    std::string text;
    const char* why;  // the reason told, in brackets
  };
  // A truncated write and a well-formed marker without its total field; only the opening bracket
  // is checked for the truncated case, so the parser's own wording is free.
  const Case cases[] = {
      {"cut off mid-write", "{\"label\": \"WhatsApp\", \"started\": \"14.06", "("},
      {"a field missing", R"({"label":"WhatsApp","started":"14.06.2025 10:30","success_lines":"a","reject_lines":"b"})",
       "(total: missing)"},
  };
  const fs::path marker = data() / "running_broadcast.json";
  const fs::path kept = data() / "running_broadcast.json.bak";
  const std::string told_start = "Прошлая рассылка была прервана, но её отметка " + u8(marker) + " не читается ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing any copy from the previous case lets this case's copy be made and compared fresh.
    fs::remove_all(kept);
    test::write_file(marker, c.text);
    build_app();
    ASSERT_TRUE(app_->last_error) << "an unreadable marker was dropped without a word";
    EXPECT_TRUE(app_->last_error->starts_with(told_start + c.why)) << *app_->last_error;
    // The notice names the kept copy and sends the user to the Reports folder, since without the
    // marker the count of what was sent is unknown.
    EXPECT_NE(app_->last_error->find("; копия — " + u8(kept) +
                                     ". Сколько отправлено, не узнать: кому уже отправлено — "
                                     "в файлах того запуска в папке " +
                                     u8(data() / "Reports") + ". Не запускайте тот же список целиком ещё раз."),
              std::string::npos)
        << *app_->last_error;
    EXPECT_EQ(app_->journal, std::vector<std::string>{*app_->last_error});
    // The copy holds the marker's text unchanged, and the marker itself is gone, which is what
    // keeps the next start from telling it again.
    EXPECT_EQ(test::read_all(kept), c.text);
    EXPECT_FALSE(fs::exists(marker));
    // Told once.
    build_app();
    EXPECT_FALSE(app_->last_error) << *app_->last_error;
  }
  // Without a copy the marker stays and is told again at the next start.
  fs::remove_all(kept);
  fs::create_directories(kept);
  test::write_file(marker, "{");
  // With no copy made, the marker is kept untouched and the same notice comes on two starts in a
  // row.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    build_app();
    ASSERT_TRUE(app_->last_error);
    EXPECT_TRUE(app_->last_error->starts_with(told_start)) << *app_->last_error;
    EXPECT_NE(app_->last_error->find("; копию сохранить не удалось: "), std::string::npos) << *app_->last_error;
    EXPECT_EQ(test::read_all(marker), "{");
  }
}

// Both runs are started and their queued work run and pumped to their ends, so neither is marked
// running when the app is dropped.
TEST_F(RunFiles, ARunThatEndsLeavesNothingToTellAtTheNextStart) {
  ready_all_kinds();
  app_->start_broadcast(fakes_.ui);
  app_->start_email_campaign(fakes_.ui);
  fakes_.threads->run();
  app_->pump(fakes_.ui);
  EXPECT_FALSE(app_->running);
  EXPECT_FALSE(app_->email_running);
  // A start after two runs that ended normally finds nothing to tell and writes nothing to the
  // journal.
  app_ = fakes_.create();
  EXPECT_FALSE(app_->last_error) << *app_->last_error;
  EXPECT_TRUE(app_->journal.empty());
}

}  // namespace
}  // namespace ostrel::gui::app
