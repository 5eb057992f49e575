// What became of one recipient of a messenger or e-mail run, told from its record, and the
// counts of a run by outcome: the one reading the status bar, the history, the notification,
// the retry and the reports share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/report.h"

namespace ostrel::core {

// The comment of a recipient the exclusion file left out; a comment holding the word is one.
inline constexpr std::string_view kExcludedComment = "Исключён (файл отказных)";
inline constexpr std::string_view kExcludedWord = "Исключён";
// Begins the comment of a later entry of a person this run already took.
inline constexpr std::string_view kRepeatMark = "Повтор в списке";
// Begins the comment of a recipient the run did not reach (the daily limit, the send window's
// end, a stop), followed by ": " and the reason.
inline constexpr std::string_view kNotReachedMark = "Очередь не дошла";

// The outcomes the retry sends to: failed and not reached.
inline bool retried(RecordOutcome outcome) {
  return outcome == RecordOutcome::Failed || outcome == RecordOutcome::NotReached;
}

// The record's own outcome; for a record made without one, told from `sent` and its comment.
RecordOutcome record_outcome(const DeliveryRecord& record);

// The outcome as a file keeps it: "delivered", "failed", "may_have_gone", "excluded", "repeat",
// "not_reached"; and back, none for a word that is none of these.
std::string_view outcome_code(RecordOutcome outcome);
std::optional<RecordOutcome> outcome_from_code(std::string_view code);

// A run's records counted by outcome; `total` is every record.
struct RunCounts {
  uint64_t total = 0;
  uint64_t delivered = 0;
  uint64_t failed = 0;
  uint64_t may_have_gone = 0;
  uint64_t excluded = 0;
  uint64_t repeats = 0;
  uint64_t not_reached = 0;

  // Counts one record of the outcome.
  void add(RecordOutcome outcome);

  bool operator==(const RunCounts&) const = default;
};

RunCounts count_outcomes(const std::vector<DeliveryRecord>& records);

}  // namespace ostrel::core
