// What the campaign keeps as each letter goes: a letter that may have gone counts toward the day
// as one that went, and a day counter that can no longer be written ends the campaign with a
// journal line saying which file, instead of running on past a limit it cannot keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/daily.h"
#include "core/fs_path.h"
#include "core/send_tally.h"
#include "support/runs/email_run.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using email_run::Harness;
using email_run::SmtpSendResult;

std::vector<std::string> sends(const email_run::Trace& trace) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.starts_with("send ")) out.push_back(line.substr(5));
  return out;
}

TEST(EmailCampaignTally, ALetterThatMayHaveGoneCountsTowardTheDailyLimit) {
  Harness h;
  h.letters({"a@example.org", "b@example.org", "c@example.org"});
  h.params.daily_limit = 3;
  h.params.sent_today = 1;
  h.smtp.replies["a@example.org"] = {SmtpSendResult::unconfirmed("server response timeout")};
  const auto r = h.run();
  ASSERT_TRUE(r.ok()) << r.error().display();
  // 1 earlier today, a that may have gone and b that went: the limit of 3.
  EXPECT_EQ(sends(h.trace), (std::vector<std::string>{"a@example.org", "b@example.org"}));
  EXPECT_EQ(
      h.trace.back(),
      "Достигнут дневной лимит 3 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния отправит только тем, до кого не дошла очередь.");
  ASSERT_EQ(r->size(), 3u);
  EXPECT_FALSE((*r)[0].sent);
  EXPECT_TRUE((*r)[1].sent);
  EXPECT_EQ((*r)[2].comment, "Очередь не дошла: дневной лимит 3 исчерпан");
  EXPECT_EQ(core::DailyCounter::today_count(h.dir / "daily_email.toml", core::date_text(h.pacing.local_now())), 2u);
}

TEST(EmailCampaignTally, ACounterThatCannotBeWrittenMidCampaignEndsItSayingSo) {
  for (const bool may_have_gone : {false, true}) {
    SCOPED_TRACE(may_have_gone ? "the second letter may have gone" : "the second letter went");
    Harness h;
    h.letters({"a@example.org", "b@example.org", "c@example.org"});
    h.params.daily_limit = 100;
    const fs::path counter = h.dir / "daily_email.toml";
    if (may_have_gone) h.smtp.replies["b@example.org"] = {SmtpSendResult::unconfirmed("connection reset")};
    // The counter is lost while the second letter goes.
    h.smtp.on_send = [&](const std::string& to) {
      if (to != "b@example.org") return;
      fs::remove_all(counter);
      fs::create_directories(counter);
    };
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    const std::string told = h.trace.back();
    EXPECT_TRUE(told.starts_with("Счётчик отправок за день не сохранён (" + core::path_display(counter) + ": "))
        << told;
    EXPECT_NE(told.find("). Отправка остановлена: "), std::string::npos) << told;
    EXPECT_EQ(sends(h.trace), (std::vector<std::string>{"a@example.org", "b@example.org"}));
    ASSERT_EQ(r->size(), 3u) << "the records so far go to the report";
    EXPECT_EQ((*r)[1].sent, !may_have_gone);
    EXPECT_TRUE((*r)[2].comment.starts_with("Очередь не дошла: Счётчик отправок за день не сохранён"))
        << (*r)[2].comment;
  }
}

}  // namespace
}  // namespace ostrel::test
