/*
 * Tests for the email campaign run: most tests drive it through a Harness with a fake transport, a
 * fake clock and a scripted random source, and a few run it against a local test SMTP server. Each
 * test first sets the harness parameters, letters and callbacks, then runs the campaign. It then
 * checks the delivery records, the harness trace, the numbers the random source was asked for, and
 * the files the run writes. The trace holds the connection test, status lines, one "send" line per
 * attempt and one "wait" line per sleep step. repeat and join build expected traces, and
 * expect_records checks records field by field.
 */
#include "email_send/campaign.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <regex>

#include "core/daily.h"
#include "core/fs_path.h"
#include "core/record_outcome.h"
#include "core/send_tally.h"
#include "core/send_window.h"
#include "email_send/mime_header.h"
#include "email_send/smtp_test.h"
#include "support/files/temp_dir.h"
#include "support/runs/email_run.h"
#include "support/runs/scripted_random.h"
#include "support/servers/smtp_server.h"

namespace ostrel::gui::email_send {
namespace {

using namespace std::chrono_literals;

using test::email_run::fail;
using test::email_run::FakePacer;
using test::email_run::FakeSmtp;
using test::email_run::FakeTransport;
using test::email_run::Harness;
using test::email_run::Trace;

// Builds a trace of n copies of one line. For example, repeat("wait 1000", 3) is how a 3 s pause
// appears: three one-second sleep steps.
Trace repeat(const std::string& line, size_t n) { return Trace(n, line); }
// Concatenates trace pieces in the order given, so an expected trace can mix literal lines with
// repeat runs.
Trace join(std::initializer_list<Trace> parts) {
  Trace out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Checks records against want in order, as (address held in the phone field, sent flag, comment).
// The size check is an ASSERT, so a length mismatch stops the test before any out-of-range index.
void expect_records(const std::vector<core::DeliveryRecord>& records,
                    const std::vector<std::tuple<std::string, bool, std::string>>& want) {
  ASSERT_EQ(records.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(records[i].phone, std::get<0>(want[i]));
    EXPECT_EQ(records[i].sent, std::get<1>(want[i]));
    EXPECT_EQ(records[i].comment, std::get<2>(want[i]));
    // regex_match must match the whole string, so only a bare HH:MM:SS time passes. Only the shape
    // is checked, not the value.
    EXPECT_TRUE(std::regex_match(records[i].time, std::regex(R"(\d\d:\d\d:\d\d)"))) << records[i].time;
  }
}

// Bounds given as 8 and 2 still give pauses from 2 to 8 s. Draw 1 gives 2 + 1 = 3 s after the
// first letter, and draw 0 gives 2 s after the second. The last letter has no pause after it.
TEST(EmailCampaign, StepsInOrderWithRandomPauses) {
  Harness h;
  h.letters({"a@example.org", "b@example.org", "c@example.org"});
  h.params.random_pause = true;
  h.params.pause_min_secs = 8;  // bounds in either order
  h.params.pause_max_secs = 2;
  h.random = test::ScriptedRandom({1, 0});  // 2 + 1 = 3 s, then 2 s
  // The day's count during the pauses: each letter is counted on disk as it goes.
  const auto counter = h.dir / "daily_email.toml";
  const std::string today = core::date_text(h.pacing.local_now());
  std::vector<uint32_t> counted;
  // Each sleep step reads the day's count from disk. {1,1,1,2,2} means a is counted before its
  // three waits and b before its two, so each letter is written to the counter as it is sent, not
  // at the end of the run.
  h.pacing.on_sleep = [&](auto) { counted.push_back(core::DailyCounter::today_count(counter, today)); };
  const auto r = h.run();
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(counted, (std::vector<uint32_t>{1, 1, 1, 2, 2}));
  EXPECT_EQ(core::DailyCounter::today_count(counter, today), 3u);
  // Lines carrying a status event are prefixed with the letter's index and a status number. Here 1
  // opens a letter and 2 marks it sent; later tests show 3 for a failure.
  EXPECT_EQ(h.trace, join({{"test", "Соединение с SMTP установлено.", "0:1 [1/3] a@example.org", "send a@example.org",
                            "0:2 ✓ Отправлено a@example.org"},
                           repeat("wait 1000", 3),
                           {"1:1 [2/3] b@example.org", "send b@example.org", "1:2 ✓ Отправлено b@example.org"},
                           repeat("wait 1000", 2),
                           {"2:1 [3/3] c@example.org", "send c@example.org", "2:2 ✓ Отправлено c@example.org"}}));
  // asked holds the bound passed to each draw. 7 is the count of whole seconds from 2 to 8
  // inclusive, asked once per pause.
  EXPECT_EQ(h.random.asked, (std::vector<uint64_t>{7, 7}));
  expect_records(*r, {{"a@example.org", true, ""}, {"b@example.org", true, ""}, {"c@example.org", true, ""}});
  // The success file lists each delivered address on its own line, in sending order.
  EXPECT_EQ(h.success_file(), "a@example.org\nb@example.org\nc@example.org\n");
  // No reject file is created when no letter fails.
  EXPECT_FALSE(std::filesystem::exists(h.dir / "Reject/Email_Отказы_09_12_2025_14_05_.txt"));
}

// The letters are dated by the run's clock.
TEST(EmailCampaign, LettersAreDatedByTheRunsClock) {
  Harness h;
  h.letters({"a@example.org", "b@example.org"});
  h.pacing.at =
      std::chrono::sys_days{std::chrono::year{2025} / 12 / 9} + std::chrono::hours{11} + std::chrono::minutes{5};
  ASSERT_TRUE(h.run().ok()) << "run failed";
  ASSERT_EQ(h.smtp.letters.size(), 2u);
  for (const std::string& letter : h.smtp.letters)
    EXPECT_NE(letter.find("\r\nDate: " + mime::format_date(h.pacing.at) + "\r\n"), std::string::npos) << letter;
}

// One random source serves the whole run: the pause lengths and each letter's Message-ID and
// boundaries, in the order the run draws them.
TEST(EmailCampaign, PausesAndLettersDrawFromTheOneRandomSource) {
  Harness h;
  h.letters({"a@example.org", "b@example.org"});
  h.params.random_pause = true;
  h.params.pause_min_secs = 2;
  h.params.pause_max_secs = 8;
  // 32 draws of 15 give the Message-ID as 32 'f' hex digits.
  std::vector<uint64_t> script(32, 15);  // the first letter's Message-ID
  // 30 draws of 1 give the boundary as 30 '1' characters.
  script.insert(script.end(), 30, 1);    // its boundary
  // The script is then exhausted, so every later draw is 0 and the second letter's Message-ID is
  // all '0'.
  script.push_back(3);                   // the pause: 2 + 3 = 5 s; the second letter gets zeros
  h.random = test::ScriptedRandom(script);
  // Points the letters' draws at the same scripted source, so its asked list records them in the
  // same sequence as the pause draw.
  h.draws.letters = &h.random;
  ASSERT_TRUE(h.run().ok()) << "run failed";
  ASSERT_EQ(h.smtp.letters.size(), 2u);
  EXPECT_NE(h.smtp.letters[0].find("Message-ID: <" + std::string(32, 'f') + "@example.com>"), std::string::npos)
      << h.smtp.letters[0];
  EXPECT_NE(h.smtp.letters[0].find("boundary=\"=_" + std::string(30, '1') + "\""), std::string::npos)
      << h.smtp.letters[0];
  EXPECT_NE(h.smtp.letters[1].find("Message-ID: <" + std::string(32, '0') + "@example.com>"), std::string::npos)
      << h.smtp.letters[1];
  // A 5 s pause appears as five one-second sleep steps.
  EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), 5);
  // Expected draw order: 62 hex draws (bound 16) for the first letter, then the pause draw (bound
  // 7 for 2..8 s), then 62 for the second letter. The pause is drawn after the first letter is
  // sent, not before.
  std::vector<uint64_t> asked(62, 16);
  asked.push_back(7);
  asked.insert(asked.end(), 62, 16);
  EXPECT_EQ(h.random.asked, asked);
}

// waits is the number of one-second steps in the single pause between two letters. asked lists the
// random bounds, and it stays empty when no draw is needed.
TEST(EmailCampaign, PauseLengths) {
  struct Case {
    const char* name;
    bool random_pause;
    uint64_t lo, hi, item_pause;
    std::vector<uint64_t> draws;
    size_t waits;
    std::vector<uint64_t> asked;
  };
  // Bounds 0 and 0, or equal bounds of 5, take no draw and use the bound itself. Bounds 0..3 ask
  // with bound 4, so draw 3 gives 3 s. With random_pause off, the bounds are ignored and the
  // letter's own pause (4 or 0) is used.
  const Case cases[] = {
      {"random with both bounds 0", true, 0, 0, 9, {}, 0, {}}, {"random 0 to 3", true, 0, 3, 9, {3}, 3, {4}},
      {"random equal bounds", true, 5, 5, 9, {}, 5, {}},       {"the letter's own pause", false, 2, 8, 4, {}, 4, {}},
      {"the letter's pause of 0", false, 2, 8, 0, {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // Every letter gets item_pause, but only the pause after the first letter shows, because
    // nothing waits after the last letter.
    h.letters({"a@example.org", "b@example.org"}, c.item_pause);
    h.params.random_pause = c.random_pause;
    h.params.pause_min_secs = c.lo;
    h.params.pause_max_secs = c.hi;
    h.random = test::ScriptedRandom(c.draws);
    ASSERT_TRUE(h.run().ok()) << "run failed";
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), static_cast<long>(c.waits));
    EXPECT_EQ(h.random.asked, c.asked);
  }
}

// With an empty list the connection is still tested, the result is an empty record list, and the
// Reports and Reject directories are still created.
TEST(EmailCampaign, NoLettersStillTestsTheConnection) {
  Harness h;
  const auto r = h.run();
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_TRUE(r->empty());
  EXPECT_EQ(h.trace, (Trace{"test", "Соединение с SMTP установлено."}));
  EXPECT_TRUE(std::filesystem::is_directory(h.dir / "Reports"));
  EXPECT_TRUE(std::filesystem::is_directory(h.dir / "Reject"));
}

// The 60 s letter pause and the 300 s batch pause after one success would both fall after the last
// letter, so neither appears.
TEST(EmailCampaign, OneLetterHasNoPauseAfterIt) {
  Harness h;
  h.letters({"a@example.org"}, 60);
  h.params.batch_size = 1;
  h.params.batch_pause_secs = 300;
  ASSERT_TRUE(h.run().ok()) << "run failed";
  EXPECT_EQ(h.trace, (Trace{"test", "Соединение с SMTP установлено.", "0:1 [1/1] a@example.org", "send a@example.org",
                            "0:2 ✓ Отправлено a@example.org"}));
}

// Covers the three connection outcomes. A test that returns false logs a warning and the run goes
// on. A test that returns an error ends the run with a prefixed message. A transport that cannot
// be built ends the run before the test.
TEST(EmailCampaign, ConnectionTestOutcomes) {
  {
    Harness h;
    h.smtp.test_result = false;
    h.letters({"a@example.org"});
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    // trace[0] is the "test" line, so the warning is the first line after it and replaces the
    // "connection established" line.
    EXPECT_EQ(h.trace[1], "⚠ SMTP не подтвердил соединение — пробуем отправлять.");
    EXPECT_EQ(r->size(), 1u);
  }
  {
    Harness h;
    h.smtp.test_result = core::make_error("Couldn't connect to server");
    h.letters({"a@example.org"});
    const auto r = h.run();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "нет связи с SMTP-сервером: Couldn't connect to server");
    // No connection line and no letter line: the run ends right after the failed test.
    EXPECT_EQ(h.trace, (Trace{"test"}));  // no status event, no letter
  }
  {
    Harness h;
    // The build error is passed through unchanged, and the trace stays empty because the
    // connection test never runs.
    h.build_error = core::make_error("некорректное имя SMTP-сервера: «a/b»");
    h.letters({"a@example.org"});
    const auto r = h.run();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "некорректное имя SMTP-сервера: «a/b»");
    EXPECT_TRUE(h.trace.empty());
  }
}

// Checks how many attempts each kind of failure gets. A permanent failure gets one attempt, a
// temporary failure gets a second attempt 3 s later, and an unconfirmed send gets one attempt. The
// comment is the text of the last attempt.
TEST(EmailCampaign, AttemptsByKindOfFailure) {
  struct Case {
    const char* name;
    std::vector<SmtpSendResult> replies;
    size_t sends;
    bool sent;
    std::string comment;
  };
  // An unconfirmed comment is kUnconfirmedNote followed by the transport's reason in parentheses.
  const std::string unconfirmed = std::string(kUnconfirmedNote) + " (server response timeout)";
  // The queue-id case has 550 and 553 only inside a 451 reply's text. It gets two attempts, so
  // those digits there do not make the refusal permanent. "Invalid" in the text is permanent
  // without the permanent flag.
  const Case cases[] = {
      {"permanent flag", {fail("RCPT failed: 554", true)}, 1, false, "RCPT failed: 554"},
      {"a 550 reply",
       {fail("RCPT failed: 550 (550 5.1.1 Mailbox unavailable)", true)},
       1,
       false,
       "RCPT failed: 550 (550 5.1.1 Mailbox unavailable)"},
      {"550 and 553 in a queue id of a temporary refusal",
       {fail("Failure when receiving data (451 4.3.0 queue 550553 busy)"), fail("Recv failure")},
       2,
       false,
       "Recv failure"},
      {"invalid in the text", {fail("Invalid recipient")}, 1, false, "Invalid recipient"},
      {"temporary twice",
       {fail("Connection reset by peer"), fail("Recv failure: Connection reset")},
       2,
       false,
       "Recv failure: Connection reset"},
      {"temporary then sent", {fail("RCPT failed: 451")}, 2, true, ""},
      {"unconfirmed", {SmtpSendResult::unconfirmed("server response timeout")}, 1, false, unconfirmed},
      {"temporary then unconfirmed",
       {fail("Connection reset by peer"), SmtpSendResult::unconfirmed("server response timeout")},
       2,
       false,
       unconfirmed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.letters({"a@example.org"});
    // The fake transport uses one reply per attempt. Once the queue is empty the attempt succeeds,
    // so "temporary then sent" needs only one scripted reply for two sends.
    h.smtp.replies["a@example.org"] = {c.replies.begin(), c.replies.end()};
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "send a@example.org"), static_cast<long>(c.sends));
    // The second attempt comes 3 s after the first.
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), static_cast<long>(3 * (c.sends - 1)));
    expect_records(*r, {{"a@example.org", c.sent, c.comment}});
    if (c.sent) {
      EXPECT_EQ(h.trace.back(), "0:2 ✓ Отправлено a@example.org");
    } else {
      // An unconfirmed letter ends with a ⚠ line, and a refused one with a ✗ line. Both use status
      // 3.
      const bool unconfirmed_letter = c.comment.starts_with(kUnconfirmedNote);
      EXPECT_EQ(h.trace.back(),
                (unconfirmed_letter ? "0:3 ⚠ a@example.org — " : "0:3 ✗ Отказ a@example.org — ") + c.comment);
      // A letter that may have arrived stays out of the reject file, whose addresses may be sent to again.
      EXPECT_EQ(h.reject_file(), unconfirmed_letter ? "" : "a@example.org , " + c.comment + "\n");
    }
  }
}

// Stop during a send or the wait before the second attempt: no second attempt.
TEST(EmailCampaign, StopEndsTheAttempts) {
  struct Case {
    const char* name;
    SmtpSendResult reply;
    bool stop_in_send;
    std::string comment;
  };
  const Case cases[] = {
      {"a letter cut by stop", SmtpSendResult::stopped("остановлено пользователем — письмо не отправлено"), true,
       "остановлено пользователем — письмо не отправлено"},
      {"stop in the wait before the second attempt", fail("Connection reset by peer"), false,
       "Connection reset by peer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.letters({"a@example.org", "b@example.org"});
    h.smtp.replies["a@example.org"] = {c.reply};
    if (c.stop_in_send) h.smtp.on_send = [&](const std::string&) { h.stop = true; };
    // Any sleep step sets stop, so in the second case the retry wait ends after its first
    // one-second step.
    h.pacing.on_sleep = [&](std::chrono::milliseconds) { h.stop = true; };
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "send a@example.org"), 1);
    expect_records(*r, {{"a@example.org", false, c.comment},
                        {"b@example.org", false, "Очередь не дошла: остановлено пользователем"}});
    EXPECT_EQ(h.trace.back(), "⏹ Остановлено пользователем.");
    // At most one sleep step runs before the stop is seen.
    EXPECT_LE(h.pacing.waited, 1000ms);
  }
}

// Letter 2 is refused for good. The batch counter counts only successes, so batch pauses come
// after successes 1, 3 and then 4, 5, and none after the last letter.
TEST(EmailCampaign, BatchPausesCountOnlySuccesses) {
  Harness h;
  h.letters({"1@example.org", "2@example.org", "3@example.org", "4@example.org", "5@example.org", "6@example.org"}, 1);
  h.smtp.replies["2@example.org"] = {fail("RCPT failed: 550", true)};
  h.params.batch_size = 2;
  h.params.batch_pause_secs = 300;
  ASSERT_TRUE(h.run().ok()) << "run failed";
  std::vector<std::string> shape;  // letters and batch pauses, in order
  for (const auto& line : h.trace) {
    // The character after "send " is the letter's digit, which keeps the shape short.
    if (line.starts_with("send ")) shape.push_back(line.substr(5, 1));
    if (line == "⏸ Пакетная пауза 300 сек…") shape.push_back("batch");
  }
  // Successes 1, 3 | 4, 5 | 6: a batch pause after the 2nd and the 4th success, none after the last letter.
  EXPECT_EQ(shape, (std::vector<std::string>{"1", "2", "3", "batch", "4", "5", "batch", "6"}));
  // Five 1 s letter pauses between six letters, including the one after the refused letter 2, plus
  // two 300 s batch pauses of one-second steps.
  EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), 5 + 2 * 300);
}

// A batch size of 0 or a batch pause of 0 each turns batch pauses off.
TEST(EmailCampaign, BatchPauseNeedsBothSettings) {
  for (auto [size, secs] : {std::pair<uint32_t, uint64_t>{0, 300}, {2, 0}}) {
    Harness h;
    h.letters({"1@example.org", "2@example.org", "3@example.org"});
    h.params.batch_size = size;
    h.params.batch_pause_secs = secs;
    ASSERT_TRUE(h.run().ok()) << "run failed";
    for (const auto& line : h.trace) EXPECT_FALSE(line.starts_with("⏸ Пакетная пауза")) << line;
  }
}

TEST(EmailCampaign, DailyLimit) {
  {  // the rest keeps its repeats: a retry of the rest writes to no mailbox the run already took
    Harness h;
    h.letters({"a@example.org", "b@example.org", "A@Example.org", "b@example.org", "c@example.org"});
    h.params.daily_limit = 1;
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    using core::RecordOutcome;
    // The second b is a Repeat even though the first b was never sent, so a later retry writes to
    // b only once.
    const std::vector<RecordOutcome> outcomes = {RecordOutcome::Delivered, RecordOutcome::NotReached,
                                                 RecordOutcome::Repeat, RecordOutcome::Repeat,
                                                 RecordOutcome::NotReached};
    ASSERT_EQ(r->size(), outcomes.size());
    for (size_t i = 0; i < outcomes.size(); ++i)
      EXPECT_EQ(core::record_outcome((*r)[i]), outcomes[i]) << (*r)[i].phone << ": " << (*r)[i].comment;
  }
  {
    Harness h;
    h.letters({"a@example.org", "b@example.org", "c@example.org", "d@example.org"});
    h.smtp.replies["b@example.org"] = {fail("RCPT failed: 550", true)};
    h.params.daily_limit = 10;
    // Two sends are left for the day (10 - 8). The refused b does not use one, so a and c are sent
    // and d is not reached.
    h.params.sent_today = 8;
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    // Failures do not count: a and c are the two letters the day had left.
    expect_records(*r, {{"a@example.org", true, ""},
                        {"b@example.org", false, "RCPT failed: 550"},
                        {"c@example.org", true, ""},
                        {"d@example.org", false, "Очередь не дошла: дневной лимит 10 исчерпан"}});
    // b failed: the retry control repeats it too, and the line names it as it stands.
    EXPECT_EQ(h.trace.back(),
              "Достигнут дневной лимит 10 — остальное перенесите на завтра: кнопка «Повторить и дослать» в строке "
              "состояния отправит только тем, кому не удалось отправить, и тем, до кого не дошла очередь.");
  }
  {
    Harness h;
    h.letters({"a@example.org"});
    h.params.daily_limit = 10;
    h.params.sent_today = 10;
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    // Already at the limit: no letter is tried, and the final line names only the "send to the
    // rest" control, since nothing failed.
    expect_records(*r, {{"a@example.org", false, "Очередь не дошла: дневной лимит 10 исчерпан"}});
    EXPECT_EQ(
        h.trace,
        (Trace{
            "test", "Соединение с SMTP установлено.",
            "Достигнут дневной лимит 10 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния отправит только тем, до кого не дошла очередь."}));
  }
  {  // the limit reached with only repeats left: they are passed over and the campaign is complete
    Harness h;
    // After a and b use the limit of 2, the rest are all case-insensitive repeats of them. The run
    // ends as complete rather than cut short.
    h.letters({"a@example.org", "b@example.org", "A@Example.org", "B@example.org", "a@example.org"});
    h.params.daily_limit = 2;
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    using core::RecordOutcome;
    const std::vector<RecordOutcome> outcomes = {RecordOutcome::Delivered, RecordOutcome::Delivered,
                                                 RecordOutcome::Repeat, RecordOutcome::Repeat, RecordOutcome::Repeat};
    ASSERT_EQ(r->size(), outcomes.size());
    for (size_t i = 0; i < outcomes.size(); ++i)
      EXPECT_EQ(core::record_outcome((*r)[i]), outcomes[i]) << (*r)[i].phone << ": " << (*r)[i].comment;
    EXPECT_EQ(h.trace.back(),
              "Достигнут дневной лимит 2, но список пройден до конца: рассылка завершена, досылать некому.");
    // No line contains «, so no retry control is named when nobody is left to send to.
    EXPECT_EQ(std::count_if(h.trace.begin(), h.trace.end(),
                            [](const std::string& line) { return line.find("«") != std::string::npos; }),
              0);
  }
  {
    Harness h;  // 0 is no limit, whatever was sent today
    h.letters({"a@example.org", "b@example.org"});
    // A sent_today far above any limit is ignored when daily_limit is 0.
    h.params.sent_today = 4000000000u;
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r->size(), 2u);
  }
}

TEST(EmailCampaign, SendWindowHours) {
  struct Case {
    uint32_t from, to, hour;
    bool in;
  };
  // from is inclusive and to is exclusive. When from > to, the window wraps past midnight: 22–6
  // holds 23, 5 and 22 but not 6 or 12. Equal from and to cover the whole day, and 0–23 leaves out
  // hour 23.
  const Case cases[] = {
      {22, 6, 23, true}, {22, 6, 5, true}, {22, 6, 12, false}, {22, 6, 22, true},
      {22, 6, 6, false}, {9, 21, 9, true}, {9, 21, 20, true},  {9, 21, 21, false},
      {9, 21, 3, false}, {7, 7, 3, true},  {0, 0, 23, true},   {0, 23, 23, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::hour_in_send_window(static_cast<int>(c.hour), c.from, c.to), c.in)
        << c.from << "-" << c.to << " " << c.hour;
}

TEST(EmailCampaign, WaitsForTheSendWindow) {
  Harness h;
  h.letters({"a@example.org"});
  h.params.window_enabled = true;
  h.params.window_from = 22;
  h.params.window_to = 6;
  // Hour 12 is outside 22–6, so the run waits before the first letter.
  h.pacing.hour = 12;
  h.pacing.on_sleep = [&](std::chrono::milliseconds waited) {
    // The value passed to on_sleep is the total waited so far. The hour changes once 65 s have
    // passed, and the window is seen as open when the third 30-second cycle ends, at 90 steps.
    if (waited >= 65s) h.pacing.hour = 23;  // the window opens during the third 30-second cycle
  };
  const auto r = h.run();
  ASSERT_TRUE(r.ok()) << r.error().display();
  // The wait line is logged once, not once per cycle.
  EXPECT_EQ(h.trace, join({{"test", "Соединение с SMTP установлено.", "🕒 Вне окна отправки (22–6 ч) — ожидание…"},
                           repeat("wait 1000", 90),
                           {"0:1 [1/1] a@example.org", "send a@example.org", "0:2 ✓ Отправлено a@example.org"}}));
  // A window that is off never holds.
  Harness off;
  off.letters({"a@example.org"});
  off.params.window_from = 22;
  off.params.window_to = 6;
  off.pacing.hour = 12;
  ASSERT_TRUE(off.run().ok());
  // Five lines: the test, the connection line, and the three lines of the one letter. The window
  // is not enforced because window_enabled is false.
  EXPECT_EQ(off.trace.size(), 5u);
}

TEST(EmailCampaign, StopAtEachPoint) {
  struct Case {
    const char* name;
    std::function<void(Harness&)> arrange;
    size_t letters_tried;
  };
  // letters_tried is how many letters were sent before the stop. A pause held from the start stops
  // after three 500 ms steps (1500 ms). The window wait stops at 45 s. A 100 s pause after a stops
  // at 10 s, so b is never reached.
  const Case cases[] = {
      {"before the first letter", [](Harness& h) { h.stop = true; }, 0},
      {"during the pause wait",
       [](Harness& h) {
         h.pause = true;
         h.pacing.on_sleep = [&h](std::chrono::milliseconds w) { h.stop = w >= 1500ms; };
       },
       0},
      {"during the window wait",
       [](Harness& h) {
         h.params.window_enabled = true;
         h.params.window_from = 9;
         h.params.window_to = 10;
         h.pacing.hour = 3;
         h.pacing.on_sleep = [&h](std::chrono::milliseconds w) { h.stop = w >= 45s; };
       },
       0},
      {"during the pause after a letter",
       [](Harness& h) {
         // items[0] exists because arrange runs after letters() in the loop below.
         h.params.items[0].pause_secs = 100;
         h.pacing.on_sleep = [&h](std::chrono::milliseconds w) { h.stop = w >= 10s; };
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.letters({"a@example.org", "b@example.org"});
    c.arrange(h);
    const auto r = h.run();
    ASSERT_TRUE(r.ok()) << r.error().display();
    // Every letter has its record: those the stop came before as not reached.
    ASSERT_EQ(r->size(), 2u);
    for (size_t i = 0; i < 2; ++i)
      EXPECT_EQ((*r)[i].comment == "Очередь не дошла: остановлено пользователем", i >= c.letters_tried) << i;
    EXPECT_EQ(h.smtp.sent.size(), c.letters_tried);
    EXPECT_EQ(h.trace.back(), "⏹ Остановлено пользователем.");
    // The stop is seen right after the wait during which it came (each wait is at most 1 s):
    // the stop line follows that wait directly.
    if (h.pacing.waited.count() > 0) {
      EXPECT_TRUE(h.trace[h.trace.size() - 2].starts_with("wait")) << h.trace[h.trace.size() - 2];
    }
  }
}

TEST(EmailCampaign, PauseHoldsAtTheStartOfALetter) {
  Harness h;
  h.letters({"a@example.org", "b@example.org"});
  // The pause is pressed while a is being sent. The send of b clears it again, which has no effect
  // by then.
  h.smtp.on_send = [&](const std::string& to) { h.pause = to == "a@example.org"; };
  // The pause holds in 500 ms steps. At a total of 500 and 1000 ms it stays on, and at 1500 ms it
  // ends, giving exactly three waits.
  h.pacing.on_sleep = [&](std::chrono::milliseconds w) { h.pause = w < 1500ms; };
  ASSERT_TRUE(h.run().ok()) << "run failed";
  // Pressed while the first letter goes, the pause holds the second; no line when it ends.
  EXPECT_EQ(h.trace, (Trace{"test", "Соединение с SMTP установлено.", "0:1 [1/2] a@example.org", "send a@example.org",
                            "0:2 ✓ Отправлено a@example.org", "⏸ Пауза", "wait 500", "wait 500", "wait 500",
                            "1:1 [2/2] b@example.org", "send b@example.org", "1:2 ✓ Отправлено b@example.org"}));
}

// The attachment path does not exist. Each letter fails to build with a comment naming the path,
// no send is made, and all three addresses go to the reject file.
TEST(EmailCampaign, UnreadableAttachmentFailsEveryLetter) {
  Harness h;
  h.letters({"a@example.org", "b@example.org", "c@example.org"});
  const auto missing = h.dir / "прайс.pdf";
  h.params.attachments = {missing};
  const auto r = h.run();
  ASSERT_TRUE(r.ok()) << r.error().display();
  ASSERT_EQ(r->size(), 3u);
  for (const auto& rec : *r) {
    EXPECT_FALSE(rec.sent);
    EXPECT_TRUE(rec.comment.starts_with("вложение " + core::path_display(missing) + ": ")) << rec.comment;
  }
  for (const auto& line : h.trace) EXPECT_FALSE(line.starts_with("send")) << line;
  // One attempt each: a build error is permanent.
  EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), 0);
  const std::string rejects = h.reject_file();
  EXPECT_EQ(std::count(rejects.begin(), rejects.end(), '\n'), 3);
  EXPECT_TRUE(rejects.starts_with("a@example.org , вложение "));
}

// One campaign through a real server: sent, refused for good, refused for now (tried twice),
// and the files of the run.
TEST(EmailCampaign, RealCampaignThroughAiosmtpd) {
  test::SmtpServer server("starttls");
  Harness h;
  h.params.smtp.host = "127.0.0.1";
  h.params.smtp.port = server.port();
  h.params.smtp.encryption = "starttls";
  h.params.smtp.password = "secret";
  h.params.smtp.from_name = "Велисто";
  h.params.unsubscribe = "unsub@example.com";
  h.params.attachments = {h.dir.write("прайс.txt", "цены")};
  h.params.items = {
      {"Анна <anna@example.org>", "Привет, Анна 🎉", "<p>Здравствуйте, Анна!</p>", 0},
      {"reject550@example.org", "Привет", "<p>x</p>", 0},
      {"temp451@example.org", "Привет", "<p>x</p>", 0},
      {"boris@example.org", "Привет, Борис", "<p>Здравствуйте, Борис!</p>", 0},
  };
  EmailRunDependencies services;
  SmtpTransportOptions options;
  options.ca_file = server.ca_file();
  // A real transport is built per config with these options, in place of the harness's fake
  // transport.
  services.make_transport = [&](const SmtpConfig& c) { return build_transport(c, options); };
  services.pacing = &h.pacing;
  services.random = &h.draws;
  std::vector<std::string> lines;
  const EmailEventSink sink = [&](const std::string& line, std::optional<EmailStatusEvent>) { lines.push_back(line); };
  // The literal argument is the run tag used in the report and reject file names.
  const auto r = run_email_campaign(sink, h.params, h.stop, h.pause, h.dir.path(), "09_12_2025_14_05_", services);
  ASSERT_TRUE(r.ok()) << r.error().display();
  ASSERT_EQ(r->size(), 4u);
  EXPECT_TRUE((*r)[0].sent);
  EXPECT_FALSE((*r)[1].sent);
  EXPECT_NE((*r)[1].comment.find("550"), std::string::npos);
  EXPECT_FALSE((*r)[2].sent);
  EXPECT_NE((*r)[2].comment.find("451"), std::string::npos);
  EXPECT_TRUE((*r)[3].sent);
  // The server refuses reject550 for good and temp451 for now, so only temp451 is tried twice,
  // adding three one-second steps.
  EXPECT_EQ(std::count(h.trace.begin(), h.trace.end(), "wait 1000"), 3);  // only the 451 was tried twice, 3 s later
  EXPECT_EQ(lines.front(), "Соединение с SMTP установлено.");
  // The success file keeps each address as listed, display name included.
  EXPECT_EQ(h.success_file(), "Анна <anna@example.org>\nboris@example.org\n");
  EXPECT_EQ(h.reject_file(),
            "reject550@example.org , " + (*r)[1].comment + "\ntemp451@example.org , " + (*r)[2].comment + "\n");

  const auto got = server.messages();
  ASSERT_EQ(got.size(), 2u);
  const auto& anna = got[0]["summary"];
  EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"anna@example.org"}));
  EXPECT_EQ(anna["subject"], "Привет, Анна 🎉");
  EXPECT_EQ(anna["to"][0]["name"], "Анна");
  EXPECT_EQ(anna["list_unsubscribe"], "<mailto:unsub@example.com>");
  EXPECT_EQ(anna["body"]["parts"][1]["filename"], "прайс.txt");
  EXPECT_EQ(anna["body"]["parts"][1]["text"], "цены");
  EXPECT_EQ(
      std::regex_replace(anna["body"]["parts"][0]["parts"][0]["text"].get<std::string>(), std::regex("\r\n"), "\n"),
      "Здравствуйте, Анна!\n\nunsub@example.com");
  EXPECT_EQ(got[1]["rcpt_tos"], nlohmann::json({"boris@example.org"}));
}

// One letter per mailbox however the list spells it, and another mailbox is another person.
TEST(EmailCampaign, OneLetterPerMailboxThroughAiosmtpd) {
  test::SmtpServer server("utf8");
  Harness h;
  h.params.smtp.host = "127.0.0.1";
  h.params.smtp.port = server.port();
  h.params.smtp.encryption = "none";
  h.params.smtp.password = "secret";
  // The list mixes spellings: case changes, a display-name form, a leading zero-width space with a
  // trailing space, one letter dropped (олга), and another domain. Only the last two count as
  // different mailboxes.
  const std::vector<std::string> listed = {"Ольга@example.test", "ольга@example.test", "Ольга <ОЛЬГА@Example.test>",
                                           "олга@example.test",  "ольга@example.org",  "\u200Bольга@example.test "};
  for (const std::string& to : listed) h.params.items.push_back({to, "Привет", "<p>x</p>", 0});
  EmailRunDependencies services;
  services.pacing = &h.pacing;
  services.random = &h.draws;
  std::vector<std::string> lines;
  std::vector<size_t> statuses;
  const EmailEventSink sink = [&](const std::string& line, std::optional<EmailStatusEvent> status) {
    lines.push_back(line);
    if (status) statuses.push_back(status->index);
  };
  const auto r = run_email_campaign(sink, h.params, h.stop, h.pause, h.dir.path(), "09_12_2025_14_05_", services);
  ASSERT_TRUE(r.ok()) << r.error().display();

  const auto got = server.messages();
  ASSERT_EQ(got.size(), 3u);
  // Each mailbox receives its first listed spelling as the recipient.
  EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"Ольга@example.test"}));
  EXPECT_EQ(got[1]["rcpt_tos"], nlohmann::json({"олга@example.test"}));
  EXPECT_EQ(got[2]["rcpt_tos"], nlohmann::json({"ольга@example.org"}));
  ASSERT_EQ(r->size(), listed.size());
  const std::vector<core::RecordOutcome> outcomes = {core::RecordOutcome::Delivered, core::RecordOutcome::Repeat,
                                                     core::RecordOutcome::Repeat,    core::RecordOutcome::Delivered,
                                                     core::RecordOutcome::Delivered, core::RecordOutcome::Repeat};
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ((*r)[i].phone, listed[i]);
    EXPECT_EQ(core::record_outcome((*r)[i]), outcomes[i]) << listed[i] << ": " << (*r)[i].comment;
  }
  EXPECT_EQ((*r)[1].comment, "Повтор в списке: тот же адрес, что Ольга@example.test");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "↷ Пропуск ольга@example.test (Повтор в списке: тот же адрес, что Ольга@example.test)"),
            lines.end());
  // A repeat emits no status event, while each delivered letter emits two (start and sent) with
  // its own index, giving {0,0,3,3,4,4}.
  EXPECT_EQ(statuses, (std::vector<size_t>{0, 0, 3, 3, 4, 4}));  // a repeat is neither in progress nor done
  EXPECT_EQ(h.success_file(), "Ольга@example.test\nолга@example.test\nольга@example.org\n");
  EXPECT_FALSE(std::filesystem::exists(h.dir / "Reject/Email_Отказы_09_12_2025_14_05_.txt"));
}

// A server that answers the end of the letter late, or cuts the connection before it answers:
// the letter goes once. A late answer is a success; no answer is "unconfirmed", never retried.
TEST(EmailCampaign, ALetterConfirmedLateOrNeverGoesOnce) {
  struct Case {
    const char* mode;
    bool sent;
  };
  // slowdata answers the end of the letter late, and dropdata closes the connection before
  // answering. In both modes the server receives the letter once.
  for (const Case& k : {Case{"slowdata", true}, Case{"dropdata", false}}) {
    SCOPED_TRACE(k.mode);
    test::SmtpServer server(k.mode);
    Harness h;
    h.params.smtp.host = "127.0.0.1";
    h.params.smtp.port = server.port();
    h.params.smtp.encryption = "none";
    h.params.smtp.password = "secret";
    h.letters({"anna@example.org"});
    EmailRunDependencies services;
    SmtpTransportOptions options;
    // The timeout is shorter than the server's delay, yet slowdata is still expected to count as
    // sent.
    options.response_timeout = 2s;  // shorter than the server's 4 s before its answer
    services.make_transport = [&](const SmtpConfig& c) { return build_transport(c, options); };
    services.pacing = &h.pacing;
    services.random = &h.draws;
    std::vector<std::string> lines;
    const EmailEventSink sink = [&](const std::string& line, std::optional<EmailStatusEvent>) {
      lines.push_back(line);
    };
    const auto r = run_email_campaign(sink, h.params, h.stop, h.pause, h.dir.path(), "09_12_2025_14_05_", services);
    ASSERT_TRUE(r.ok()) << r.error().display();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_EQ((*r)[0].sent, k.sent) << (*r)[0].comment;
    // No sleep step at all, so no second attempt was made.
    EXPECT_EQ(h.pacing.waited.count(), 0);  // no second attempt
    if (k.sent) {
      EXPECT_EQ(lines.back(), "✓ Отправлено anna@example.org");
    } else {
      EXPECT_TRUE((*r)[0].comment.starts_with(kUnconfirmedNote)) << (*r)[0].comment;
      EXPECT_EQ(lines.back(), "⚠ anna@example.org — " + (*r)[0].comment);
      // An unconfirmed letter is kept out of the reject file.
      EXPECT_EQ(h.reject_file(), "") << "a letter that may have arrived is listed as refused";
    }
  }
}

TEST(SmtpTest, SendsOneLetterAndNothingElse) {
  test::SmtpServer server("plain");
  test::TempDir cwd;
  SmtpConfig c;
  c.host = "127.0.0.1";
  c.port = server.port();
  c.encryption = "none";
  c.username = "user";
  c.password = "secret";
  c.from_email = "sender@example.com";
  // smtp_test sends one letter to the given address. The test checks its subject, a
  // multipart/alternative body and no List-Unsubscribe header.
  const auto ok =
      smtp_test(c, "sender@example.com", "Velisto — проверка SMTP",
                "<p>Это тестовое письмо из <b>Velisto</b>. Если вы его получили — SMTP настроен верно. 🚀</p>",
                std::chrono::system_clock::now());
  ASSERT_TRUE(ok.ok()) << ok.error().display();
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["summary"]["subject"], "Velisto — проверка SMTP");
  EXPECT_EQ(got[0]["summary"]["body"]["content_type"], "multipart/alternative");
  EXPECT_TRUE(got[0]["summary"]["list_unsubscribe"].is_null());

  // A refusal is the client's text alone; a bad address is the letter's own error.
  const auto refused = smtp_test(c, "reject550@example.org", "t", "<p>t</p>", std::chrono::system_clock::now());
  ASSERT_FALSE(refused.ok());
  // A server refusal is the client's error text alone, with no prefix added.
  EXPECT_EQ(refused.error().display(), "RCPT failed: 550 (550 5.1.1 Mailbox unavailable)");
  const auto bad = smtp_test(c, "not an address", "t", "<p>t</p>", std::chrono::system_clock::now());
  ASSERT_FALSE(bad.ok());
  // An unparsable recipient fails with the address error before any send.
  EXPECT_TRUE(bad.error().display().starts_with("некорректный адрес получателя: ")) << bad.error().display();
  c.host = "bad host";
  // A host name with a space fails the test.
  EXPECT_FALSE(smtp_test(c, "a@example.org", "t", "<p>t</p>", std::chrono::system_clock::now()).ok());
}

}  // namespace
}  // namespace ostrel::gui::email_send
