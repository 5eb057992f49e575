#include "core/record_outcome.h"

namespace ostrel::core {

RecordOutcome record_outcome(const DeliveryRecord& record) {
  if (record.sent) return RecordOutcome::Delivered;
  if (record.comment.starts_with(kRepeatMark)) return RecordOutcome::Repeat;
  if (record.comment.starts_with(kNotReachedMark)) return RecordOutcome::NotReached;
  if (record.comment.find(kExcludedWord) != std::string::npos) return RecordOutcome::Excluded;
  if (may_have_gone(record)) return RecordOutcome::MayHaveGone;
  return RecordOutcome::Failed;
}

namespace {

template <class Record, class Outcome>
RunCounts count_each(const std::vector<Record>& records, Outcome outcome) {
  RunCounts counts;
  counts.total = records.size();
  for (const Record& r : records) {
    switch (outcome(r)) {
      case RecordOutcome::Delivered:
        ++counts.delivered;
        break;
      case RecordOutcome::Failed:
        ++counts.failed;
        break;
      case RecordOutcome::MayHaveGone:
        ++counts.may_have_gone;
        break;
      case RecordOutcome::Excluded:
        ++counts.excluded;
        break;
      case RecordOutcome::Repeat:
        ++counts.repeats;
        break;
      case RecordOutcome::NotReached:
        ++counts.not_reached;
        break;
    }
  }
  return counts;
}

}  // namespace

RunCounts count_outcomes(const std::vector<DeliveryRecord>& records) {
  return count_each(records, [](const DeliveryRecord& r) { return record_outcome(r); });
}

RecordOutcome avito_outcome(const AvitoRecord& record) {
  if (!record.sent && record.comment == kAlreadyWrittenComment) return RecordOutcome::Repeat;
  return record_outcome(DeliveryRecord{record.seller, record.comment, record.time, record.sent});
}

RunCounts count_avito_outcomes(const std::vector<AvitoRecord>& records) { return count_each(records, avito_outcome); }

}  // namespace ostrel::core
