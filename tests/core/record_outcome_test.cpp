#include "core/record_outcome.h"

#include <gtest/gtest.h>

namespace ostrel::core {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(record_outcome(c.record), c.outcome) << c.record.comment;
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
  const RunCounts counts = count_outcomes(records);
  EXPECT_EQ(
      counts,
      (RunCounts{
          .total = 7, .delivered = 2, .failed = 1, .may_have_gone = 1, .excluded = 1, .repeats = 1, .not_reached = 1}));
  EXPECT_EQ(count_outcomes({}), RunCounts{});
}

}  // namespace
}  // namespace ostrel::core
