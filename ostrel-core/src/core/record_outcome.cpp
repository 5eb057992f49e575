/*
 * Tells what became of each record: the outcome it carries, or else one read from `sent` and its
 * comment marks. It also maps outcomes to and from the codes files keep, through one table, and
 * tallies a run's records by outcome. count_outcomes passes each record through record_outcome
 * into RunCounts::add.
 */
#include "core/record_outcome.h"

#include <array>
#include <utility>

namespace ostrel::core {

RecordOutcome record_outcome(const DeliveryRecord& record) {
  if (record.outcome) return *record.outcome;
  if (record.sent) return RecordOutcome::Delivered;
  // The prefix marks are tested before the "Исключён" substring, so a comment starting "Повтор в
  // списке" that also contains that word counts as Repeat. An unsent record matching nothing falls
  // to Failed.
  if (record.comment.starts_with(kRepeatMark)) return RecordOutcome::Repeat;
  if (record.comment.starts_with(kNotReachedMark)) return RecordOutcome::NotReached;
  if (record.comment.find(kExcludedWord) != std::string::npos) return RecordOutcome::Excluded;
  // No outcome is set here, so may_have_gone looks for the not-retried mark in the comment.
  if (may_have_gone(record)) return RecordOutcome::MayHaveGone;
  return RecordOutcome::Failed;
}

namespace {

// A single table serves both directions, so a code read back yields the outcome it was written
// from.
constexpr std::array<std::pair<RecordOutcome, std::string_view>, 6> kCodes{{
    {RecordOutcome::Delivered, "delivered"},
    {RecordOutcome::Failed, "failed"},
    {RecordOutcome::MayHaveGone, "may_have_gone"},
    {RecordOutcome::Excluded, "excluded"},
    {RecordOutcome::Repeat, "repeat"},
    {RecordOutcome::NotReached, "not_reached"},
}};

}  // namespace

std::string_view outcome_code(RecordOutcome outcome) {
  for (const auto& [o, code] : kCodes)
    if (o == outcome) return code;
  // Reached only by a value outside the table.
  return "failed";
}

std::optional<RecordOutcome> outcome_from_code(std::string_view code) {
  for (const auto& [o, c] : kCodes)
    if (c == code) return o;
  return std::nullopt;
}

void RunCounts::add(RecordOutcome outcome) {
  switch (outcome) {
    case RecordOutcome::Delivered:
      ++delivered;
      break;
    case RecordOutcome::Failed:
      ++failed;
      break;
    case RecordOutcome::MayHaveGone:
      ++may_have_gone;
      break;
    case RecordOutcome::Excluded:
      ++excluded;
      break;
    case RecordOutcome::Repeat:
      ++repeats;
      break;
    case RecordOutcome::NotReached:
      ++not_reached;
      break;
  }
}

RunCounts count_outcomes(const std::vector<DeliveryRecord>& records) {
  RunCounts counts;
  counts.total = records.size();
  // Each of the six outcomes raises exactly one counter, so the six counts add up to `total`.
  for (const DeliveryRecord& r : records) counts.add(record_outcome(r));
  return counts;
}

}  // namespace ostrel::core
