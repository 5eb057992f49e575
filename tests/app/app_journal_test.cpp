// Journal lines: what they say about recipients and progress, the cap in memory and the
// day's journal file.
#include <gtest/gtest.h>

#include "app/journal.h"
#include "app/messages.h"
#include "core/channel.h"
#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

namespace fs = std::filesystem;
using R = RecipientStatus;

// journal_recipient, traced through the cases. A line starting with the sent word, with or without
// a colon, gives a Sent recipient; a repeat tag is skipped and trailing spaces are trimmed. The
// check-OK prefix also gives Sent, and the refusal word gives Failed with the name up to the next
// colon. A bracket line or the driver tag gives InProgress. An empty name, a longer word, lower
// case or a leading space gives nothing.
TEST(JournalLine, RecipientAndStatus) {
  struct Case {
    const char* line;
    std::optional<JournalRecipient> expected;
  };
  const Case cases[] = {
      {"Отправлено: +7(912)345-67-89", JournalRecipient{"+7(912)345-67-89", R::Sent}},
      {"Отправлено: повтор: 9123456789 ", JournalRecipient{"9123456789", R::Sent}},
      {"Отправлено 9123456789", JournalRecipient{"9123456789", R::Sent}},
      {"Отправлено:", JournalRecipient{":", R::Sent}},
      {"Проверка OK (без отправки): 9123456789", JournalRecipient{"9123456789", R::Sent}},
      {"Отказ 9123456789: нет кнопки: ждали 30 с", JournalRecipient{"9123456789", R::Failed}},
      {"Отказ @durov", JournalRecipient{"@durov", R::Failed}},
      {"Отказ : причина", std::nullopt},
      {"Отказы собраны", std::nullopt},
      {"[3/10] 9123456789", JournalRecipient{"9123456789", R::InProgress}},
      {"[драйвер] Запуск: x", JournalRecipient{"Запуск: x", R::InProgress}},
      {"[3/10]", std::nullopt},
      {"[3/10]  ", std::nullopt},
      {"отправлено: 9123456789", std::nullopt},
      {" Отправлено: 9123456789", std::nullopt},
      {"▶ Запуск рассылки…", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(journal_recipient(c.line), c.expected) << c.line;
}

// journal_progress takes only a bracket at the very start holding two unsigned decimals, where a
// leading plus is accepted. 18446744073709551615 is the largest 64-bit value and parses, while one
// more overflows and gives nothing. A space, a minus, a third field, letters, a missing close or a
// bracket later in the line all give nothing.
TEST(JournalLine, Progress) {
  struct Case {
    const char* line;
    std::optional<JournalProgress> expected;
  };
  const Case cases[] = {
      {"[3/10] 9123456789", JournalProgress{3, 10}},
      {"[3/10]", JournalProgress{3, 10}},
      {"[+3/+10] x", JournalProgress{3, 10}},
      {"[0/0]", JournalProgress{0, 0}},
      {"[18446744073709551615/1]", JournalProgress{18446744073709551615u, 1}},
      {"[18446744073709551616/1]", std::nullopt},
      {"[/10] x", std::nullopt},
      {"[3/] x", std::nullopt},
      {"[3 /10] x", std::nullopt},
      {"[-3/10] x", std::nullopt},
      {"[3/10/12] x", std::nullopt},
      {"[a/b] x", std::nullopt},
      {"[3/10", std::nullopt},
      {"[драйвер] x", std::nullopt},
      {"Отправлено: [3/10]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(journal_progress(c.line), c.expected) << c.line;
}

class Journal : public test::AppTest {
 protected:
  // The day's journal file under the data dir, for the moment fakes_.clock shows now.
  fs::path today_file() const { return journal_file_path(dir_ / "data", fakes_.clock->now()); }
};

// The lines of a messenger run: the first equal recipient's status, and the run's figures.
TEST_F(Journal, RunLinesSetTheFirstEqualRecipientAndTheFigures) {
  app_->phones = {"9123456789", "+7(925)125-42-07", "9123456789", "@durov"};
  app_->phone_status.assign(4, R::Pending);
  struct Step {
    const char* line;
    std::vector<R> statuses;
    // skipped defaults to 0, so only the skip steps give it.
    uint64_t current, total, sent, failed, skipped = 0;
  };
  const Step steps[] = {
      {"[1/4] 9123456789", {R::InProgress, R::Pending, R::Pending, R::Pending}, 1, 4, 0, 0},
      {"Отправлено: 9123456789", {R::Sent, R::Pending, R::Pending, R::Pending}, 1, 4, 1, 0},
      {"[3/10]", {R::Sent, R::Pending, R::Pending, R::Pending}, 3, 10, 1, 0},
      {"Проверка OK (без отправки): +7(925)125-42-07", {R::Sent, R::Sent, R::Pending, R::Pending}, 3, 10, 2, 0},
      {"Отказ @durov: чат не найден: 404", {R::Sent, R::Sent, R::Pending, R::Failed}, 3, 10, 2, 1},
      // A recipient of the workbook, not of the list: counted all the same.
      {"Отправлено: 9999999999", {R::Sent, R::Sent, R::Pending, R::Failed}, 3, 10, 3, 1},
      {"Отправлено: 9123456789 ", {R::Sent, R::Sent, R::Pending, R::Failed}, 3, 10, 4, 1},
      // The second message of a wait-for-reply dialogue is not another recipient.
      {"Отправлено сообщение после ответа: 9123456789", {R::Sent, R::Sent, R::Pending, R::Failed}, 3, 10, 4, 1},
      // A recipient the exclusion file leaves out is skipped, not failed.
      {"Пропуск 79990001122 (в списке исключений)", {R::Sent, R::Sent, R::Pending, R::Failed}, 3, 10, 4, 1, 1},
      // So is a later entry of a person the run already took.
      {"Пропуск 8 912 345 67 89 (Повтор в списке: тот же получатель, что 9123456789)",
       {R::Sent, R::Sent, R::Pending, R::Failed},
       3,
       10,
       4,
       1,
       2},
      {"[x/4] 9123456789", {R::InProgress, R::Sent, R::Pending, R::Failed}, 3, 10, 4, 1, 2},
      {"[2/] @durov", {R::InProgress, R::Sent, R::Pending, R::InProgress}, 3, 10, 4, 1, 2},
  };
  size_t lines = 0;
  for (const Step& s : steps) {
    ASSERT_TRUE(app_->ui_tx.send(UiMsg{UiMsg::Log{s.line}}));
    app_->pump(fakes_.ui);
    ++lines;
    EXPECT_EQ(app_->phone_status, s.statuses) << s.line;
    EXPECT_EQ(app_->progress_current, s.current) << s.line;
    EXPECT_EQ(app_->progress_total, s.total) << s.line;
    EXPECT_EQ(app_->progress_sent, s.sent) << s.line;
    EXPECT_EQ(app_->progress_failed, s.failed) << s.line;
    EXPECT_EQ(app_->progress_skipped, s.skipped) << s.line;
    ASSERT_EQ(app_->journal.size(), lines);
    EXPECT_EQ(app_->journal.back(), s.line);
  }
  // The lines of an e-mail campaign, and those written by the program itself, are journalled
  // but are not the messenger run's figures.
  ASSERT_TRUE(app_->email_tx.send(EmailMsg{EmailMsg::Log{"[1/2] a@example.com"}}));
  app_->pump(fakes_.ui);
  app_->append_log("[5/6] 9123456789");
  EXPECT_EQ(app_->progress_current, 3u);
  EXPECT_EQ(app_->progress_total, 10u);
  EXPECT_EQ(app_->journal.back(), "[5/6] 9123456789");
}

// phone_status has one entry for two phones. A sent line for the second phone, at index 1, changes
// nothing, while one for the first sets index 0.
TEST_F(Journal, AStatusListShorterThanThePhonesIsNotWrittenPast) {
  app_->phones = {"1", "2"};
  app_->phone_status = {R::Pending};
  app_->append_log("Отправлено: 2");
  EXPECT_EQ(app_->phone_status, std::vector<R>{R::Pending});
  app_->append_log("Отправлено: 1");
  EXPECT_EQ(app_->phone_status, std::vector<R>{R::Sent});
}

TEST_F(Journal, TheEightHundredAndFirstLineDropsTheOldestTwoHundred) {
  for (int i = 0; i < 800; ++i) app_->append_log("строка " + std::to_string(i));
  EXPECT_EQ(app_->journal.size(), 800u);
  app_->append_log("строка 800");
  ASSERT_EQ(app_->journal.size(), 601u);
  EXPECT_EQ(app_->journal.front(), "строка 200");
  EXPECT_EQ(app_->journal.back(), "строка 800");
  for (int i = 801; i < 1000; ++i) app_->append_log("строка " + std::to_string(i));
  EXPECT_EQ(app_->journal.size(), 800u);
  // The file keeps every line.
  const std::string file = test::read_all(today_file());
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1000);
}

// The file name comes from the date of each line, so lines two seconds before and three seconds
// after midnight go to separate files. Each line is written as the time, a colon between spaces,
// and the text.
TEST_F(Journal, EveryLineGoesToTheFileOfItsDay) {
  fakes_.clock->set(test::local_moment(2025, 6, 14, 23, 59, 58));
  app_->append_log("до полуночи");
  fakes_.clock->set(test::local_moment(2025, 6, 15, 0, 0, 3));
  app_->append_log("после полуночи");
  const fs::path logs = dir_ / "data" / "Logs";
  EXPECT_EQ(test::read_all(logs / "LOG_06-14-25.txt"), "23:59:58 : до полуночи\n");
  EXPECT_EQ(test::read_all(logs / "LOG_06-15-25.txt"), "00:00:03 : после полуночи\n");
}

// With the Logs directory removed, the line is still kept in memory. The directory is not created
// again and no error is shown.
TEST_F(Journal, ALineThatCannotBeFiledIsStillKeptInMemory) {
  fs::remove_all(dir_ / "data" / "Logs");
  app_->append_log("без файла");
  EXPECT_EQ(app_->journal, std::vector<std::string>{"без файла"});
  EXPECT_FALSE(fs::exists(dir_ / "data" / "Logs"));
  EXPECT_FALSE(app_->last_error);
}

}  // namespace
}  // namespace ostrel::gui::app
