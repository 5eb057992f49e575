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

RunCounts count_outcomes(const std::vector<DeliveryRecord>& records) {
  RunCounts counts;
  counts.total = records.size();
  for (const DeliveryRecord& r : records) {
    switch (record_outcome(r)) {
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

}  // namespace ostrel::core
