/*
 * Checks how record_outcome sorts a delivery or listing record into one of six outcomes, and how
 * count_outcomes tallies them into RunCounts. A record built without an outcome is classed from
 * its sent flag and comment, with marks such as kExcludedComment, kRepeatMark and kNotReachedMark
 * picking their outcome. A record that carries an outcome of its own keeps it whatever its comment
 * says. Each outcome code is checked to make the round trip through outcome_code and
 * outcome_from_code.
 */
#include "core/record_outcome.h"

#include <gtest/gtest.h>

#include "core/avito_report.h"

namespace ostrel::core {
namespace {

// A sent record is Delivered whatever its comment, as the first two cases show. An unsent record
// with a plain error text is Failed. A mark may be followed by more text, as kNotReachedMark is by
// ": дневной лимит 2", and still picks its outcome.
TEST(RecordOutcome, EachRecordHasOneOutcome) {
  struct Case {
    DeliveryRecord record;
    RecordOutcome outcome;
  };
  const Case cases[] = {
      {{"9001112233", "", "10:00:00", true}, RecordOutcome::Delivered},
      {{"9001112233", "Проверка OK", "10:00:00", true}, RecordOutcome::Delivered},
      {{"9001112233", "номер не в WhatsApp", "10:00:00", false}, RecordOutcome::Failed},
      {{"9001112233", std::string(kExcludedComment), "", false}, RecordOutcome::Excluded},
      {{"9001112233", "ответ потерян — сообщение могло уйти, повтор не делался", "", false},
       RecordOutcome::MayHaveGone},
      {{"9001112233", std::string(kRepeatMark) + " — уже в этой рассылке", "", false}, RecordOutcome::Repeat},
      {{"9001112233", std::string(kNotReachedMark) + ": дневной лимит 2", "", false}, RecordOutcome::NotReached},
  };
  // The comment is streamed into the failure message, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(record_outcome(c.record), c.outcome) << c.record.comment;
}

// A record the run made carries its outcome: the words of a reason never change it, and every
// outcome keeps its code in a file and back.
TEST(RecordOutcome, TheRunsOwnOutcomeStandsWhateverTheCommentSays) {
  // The fifth initializer field is the record's own outcome. The comments of the first two cases
  // read like exclusion or not-reached texts, yet Failed is kept.
  const struct {
    DeliveryRecord record;
    RecordOutcome outcome;
  } cases[] = {
      {{"a@example.com", "550 Исключён из рассылки сервером", "", false, RecordOutcome::Failed}, RecordOutcome::Failed},
      {{"a@example.com", "421 Очередь не дошла до обработки", "", false, RecordOutcome::Failed}, RecordOutcome::Failed},
      {{"9001112233", "страница не ответила", "", false, RecordOutcome::MayHaveGone}, RecordOutcome::MayHaveGone},
      {{"9001112233", "повтор не делался", "", false, RecordOutcome::NotReached}, RecordOutcome::NotReached},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_outcome(c.record), c.outcome) << c.record.comment;
    // may_have_gone must agree with record_outcome: it is true only for MayHaveGone.
    EXPECT_EQ(may_have_gone(c.record), c.outcome == RecordOutcome::MayHaveGone) << c.record.comment;
  }
  // Each of the six outcomes must come back unchanged from its code. An unknown code such as
  // "отправлено" gives nullopt, not some default outcome.
  for (const RecordOutcome o : {RecordOutcome::Delivered, RecordOutcome::Failed, RecordOutcome::MayHaveGone,
                                RecordOutcome::Excluded, RecordOutcome::Repeat, RecordOutcome::NotReached})
    EXPECT_EQ(outcome_from_code(outcome_code(o)), o) << outcome_code(o);
  EXPECT_EQ(outcome_from_code("отправлено"), std::nullopt);
}

TEST(RecordOutcome, CountsAddUpToTheRecords) {
  const std::vector<DeliveryRecord> records = {
      {"1", "", "", true},
      {"2", "ошибка", "", false},
      {"3", std::string(kExcludedComment), "", false},
      {"4", "могло уйти, повтор не делался", "", false},
      {"5", "", "", true},
      {"6", std::string(kRepeatMark), "", false},
      {"7", std::string(kNotReachedMark) + ": остановлено", "", false},
  };
  // Two records are sent and each other outcome appears once, so the total is 7 = 2 + 1 + 1 + 1 +
  // 1 + 1.
  const RunCounts counts = count_outcomes(records);
  EXPECT_EQ(
      counts,
      (RunCounts{
          .total = 7, .delivered = 2, .failed = 1, .may_have_gone = 1, .excluded = 1, .repeats = 1, .not_reached = 1}));
  // An empty list gives an all-zero RunCounts.
  EXPECT_EQ(count_outcomes(std::vector<DeliveryRecord>{}), RunCounts{});
}

// An Avito run read the same way: a seller already written to is skipped as a repeat, a write
// that may have gone is its own figure; neither is an error.
TEST(RecordOutcome, AvitoListingsCountTheSameWay) {
  // AvitoRecord fields here are listing, seller, comment, time and sent flag.
  // kAlreadyWrittenComment is what makes a record count as a repeat.
  const std::vector<AvitoRecord> records = {
      {"l/1", "s/1", "Отправлено", "10:00:00", true},
      {"l/2", "s/2", std::string(kAlreadyWrittenComment), "", false},
      {"l/3", "s/3", "нет кнопки «Написать»", "10:00:02", false},
      {"l/4", "s/4", "окно сообщения не подтвердило отправку — могло уйти, повтор не делался", "10:00:03", false},
  };
  // Fields left out of the designated initializer are zero, so excluded and not_reached must stay
  // 0, and 1 + 1 + 1 + 1 gives the total of 4.
  EXPECT_EQ(count_outcomes(records),
            (RunCounts{.total = 4, .delivered = 1, .failed = 1, .may_have_gone = 1, .repeats = 1}));
}

}  // namespace
}  // namespace ostrel::core
