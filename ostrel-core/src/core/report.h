// Records of messenger and e-mail runs, and the files written from them at the end of a run:
// the .xlsx report and the plain-text reject list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/time_format.h"

namespace ostrel::core {

// What became of one recipient of a messenger or e-mail run (core/record_outcome.h).
enum class RecordOutcome : uint8_t {
  Delivered,    // sent (or, in check-only mode, the chat opened)
  Failed,       // not sent; the retry takes it
  MayHaveGone,  // not confirmed: may have reached the person, never retried
  Excluded,     // left out by the exclusion file
  Repeat,       // the same person again in this run: skipped, neither delivered nor failed
  NotReached,   // the run ended before this recipient: the retry takes it
};

// The outcome of one messenger or e-mail send.
struct DeliveryRecord {
  std::string phone;    // the phone number, Telegram user name or e-mail address as the run used it
  std::string comment;  // empty when the message simply went out, otherwise the reason or remark
  std::string time;     // local time of the attempt as "%H:%M:%S", or empty
  bool sent = false;    // counts as delivered (also for a chat only opened in check-only mode)
  // What became of the recipient, as the run that made the record knew it. A record made without
  // one is told from `sent` and its comment (core/record_outcome.h).
  std::optional<RecordOutcome> outcome;

  // The outcome counts only where both records carry one: a record written out by its four
  // fields equals the run's own.
  bool operator==(const DeliveryRecord& o) const {
    return phone == o.phone && comment == o.comment && time == o.time && sent == o.sent &&
           (!outcome || !o.outcome || *outcome == *o.outcome);
  }
};

// Ends the comment of a send that may have gone out unconfirmed: such a recipient is not put
// on the list of failed ones to try again.
inline constexpr std::string_view kNotRetriedMark = "повтор не делался";

// A record not sent whose message may still have reached the recipient (messenger or letter).
inline bool may_have_gone(const DeliveryRecord& r) {
  if (r.outcome) return *r.outcome == RecordOutcome::MayHaveGone;
  return !r.sent && r.comment.find(kNotRetriedMark) != std::string::npos;
}

// A workbook with the header "Номер", "Отправлено", "Время", "Комментарий" (bold) and one row
// of text cells per record; an empty time is filled with the local time of `written_at` (the
// caller's clock). Replaces the file at `path`; the folder must exist.
Status write_report_xlsx(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records,
                         SystemTime written_at);

// One line "{phone}\n" per record not sent, repeats of a person left out, in list order (UTF-8, no BOM, LF line ends). The file
// is created even when there is nothing to list.
Status write_reject_list(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records);

}  // namespace ostrel::core
