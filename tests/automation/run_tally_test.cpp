// What the browser loops keep as each message goes: a message that may have gone counts toward
// the day as one that went, and a day counter or a ledger that can no longer be written ends the
// run with a journal line saying which file, instead of running on past a limit it cannot keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/run_loops.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/record_outcome.h"
#include "core/send_tally.h"
#include "support/runs/avito_run.h"
#include "support/runs/broadcast_run.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using gui::automation::SendOutcome;
using Lines = std::vector<std::string>;

constexpr const char* kCounterLost = "Счётчик отправок за день не сохранён (";
constexpr const char* kLedgerLost = "Авито: журнал «уже писали» не сохранён (";
constexpr const char* kStopsRun = "). Отправка остановлена: ";

// A folder where the file is: no write can replace it.
void block(const fs::path& file) {
  fs::remove_all(file);
  fs::create_directories(file);
}

uint32_t counted(const fs::path& counter, const core::LocalTime& day) {
  return core::DailyCounter::today_count(counter, core::date_text(day));
}

TEST(BroadcastTally, AMessageThatMayHaveGoneCountsTowardTheDailyLimit) {
  broadcast_run::LoopRun run;
  run.params.items = {broadcast_run::item("79000000001"), broadcast_run::item("79000000002"),
                      broadcast_run::item("79000000003")};
  run.params.daily_limit = 3;
  run.params.sent_today = 1;
  run.dialogues.script["79000000001"] = {SendOutcome::unconfirmed("ответ на нажатие «Отправить» потерян")};
  const auto r = run.go();
  ASSERT_TRUE(r.ok()) << r.error().display();
  // 1 earlier today, the first that may have gone and the second that went: the limit of 3.
  EXPECT_EQ(run.dialogues.calls, (Lines{"79000000001", "79000000002"}));
  EXPECT_EQ(
      run.journal.lines.back(),
      "Достигнут дневной лимит 3 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния отправит только тем, до кого не дошла очередь.");
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_FALSE(r.records[0].sent);
  EXPECT_TRUE(r.records[1].sent);
  EXPECT_EQ(core::record_outcome(r.records[2]), core::RecordOutcome::NotReached);
  EXPECT_EQ(counted(run.data / "daily.toml", run.pacing.local_now()), 2u);
}

TEST(BroadcastTally, ACounterThatCannotBeWrittenMidRunEndsTheRunSayingSo) {
  for (const bool may_have_gone : {false, true}) {
    SCOPED_TRACE(may_have_gone ? "the second message may have gone" : "the second message went");
    broadcast_run::LoopRun run;
    run.params.items = {broadcast_run::item("79000000001"), broadcast_run::item("79000000002"),
                        broadcast_run::item("79000000003")};
    run.params.daily_limit = 100;
    const fs::path counter = run.data / "daily.toml";
    if (may_have_gone) run.dialogues.script["79000000002"] = {SendOutcome::unconfirmed("не удалось проверить")};
    // The counter is lost while the second message goes.
    run.dialogues.on_send = [&](const std::string& phone) {
      if (phone == "79000000002") block(counter);
    };
    const auto r = run.go();
    ASSERT_FALSE(r.ok()) << "the run went on without its counter";
    const std::string told = r.error().display();
    EXPECT_TRUE(told.starts_with(kCounterLost + core::path_display(counter) + ": ")) << told;
    EXPECT_NE(told.find(kStopsRun), std::string::npos) << told;
    EXPECT_EQ(run.journal.lines.back(), told);
    EXPECT_EQ(run.dialogues.calls, (Lines{"79000000001", "79000000002"}));
    ASSERT_EQ(r.records.size(), 3u) << "the records so far go to the report";
    EXPECT_EQ(r.records[1].sent, !may_have_gone);
    EXPECT_EQ(core::record_outcome(r.records[2]), core::RecordOutcome::NotReached) << "the third was not reached";
  }
}

TEST(AvitoTally, ALedgerOrCounterThatCannotBeWrittenMidRunEndsTheRunSayingSo) {
  struct Case {
    const char* what;
    const char* file;
    const char* told;
    bool midway;       // lost while the first message goes, else before the run
    size_t delivered;  // a seller the ledger or the counter cannot keep is not written to at all
  };
  const Case cases[] = {
      {"the ledger", "Avito/contacted.json", kLedgerLost, false, 0},
      {"the day counter", "daily_avito.toml", kCounterLost, false, 0},
      {"the day counter, midway", "daily_avito.toml", kCounterLost, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    avito_run::LoopRun r;
    r.params.msg_limit = 50;
    r.params.daily_limit = 100;
    r.site.pages = {{avito_run::seller("a", 1), avito_run::seller("b", 2), avito_run::seller("c", 3)}};
    const fs::path file = r.data / c.file;
    if (c.midway)
      r.site.on_deliver = [&file](const avito_run::Delivery&) { block(file); };
    else
      block(file);
    const auto result = r.go();
    ASSERT_FALSE(result.ok()) << "the run went on without " << c.what;
    const std::string told = result.error().display();
    EXPECT_TRUE(told.starts_with(c.told + core::path_display(file) + ": ")) << told;
    EXPECT_NE(told.find(kStopsRun), std::string::npos) << told;
    EXPECT_NE(std::find(r.journal.lines.begin(), r.journal.lines.end(), told), r.journal.lines.end());
    // A seller written to is in the records and the run's keys; no second seller is written to.
    EXPECT_EQ(r.site.delivered.size(), c.delivered);
    ASSERT_EQ(result.records.size(), c.delivered);
    if (c.delivered == 0) continue;
    EXPECT_TRUE(result.records[0].sent);
    EXPECT_EQ(result.new_keys, Lines{"/user/a"});
  }
}

}  // namespace
}  // namespace ostrel::test
