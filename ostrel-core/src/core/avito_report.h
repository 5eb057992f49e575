// Records of Avito runs, and the files written from them at the end of a run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_outcome.h"
#include "core/result.h"
#include "core/time_format.h"

namespace ostrel::core {

// The comment of a listing whose seller the ledger already knows: skipped, not failed.
inline constexpr std::string_view kAlreadyWrittenComment = "Пропущен — уже писали";

// The outcome of one Avito listing.
struct AvitoRecord {
  std::string listing;  // link of the listing
  std::string seller;   // link of the seller's profile; empty when the card shows none
  std::string comment;  // "Отправлено", "Пропущен — уже писали" or an error text
  std::string time;     // local time as "%H:%M:%S", or empty
  bool sent = false;

  bool operator==(const AvitoRecord&) const = default;
};

// What became of one listing: Delivered, Repeat (a seller written to before, skipped),
// MayHaveGone (a send not confirmed: its comment holds kNotRetriedMark) or Failed.
RecordOutcome record_outcome(const AvitoRecord& record);

// An Avito run's records counted by outcome, in the broadcast's figures: `repeats` are the
// sellers skipped as written to before.
RunCounts count_outcomes(const std::vector<AvitoRecord>& records);

// A workbook with the header "Продавец", "Объявление", "Отправлено", "Время", "Комментарий"
// (bold) and one row of text cells per record; an empty time is filled with the local time of `written_at` (the caller's clock).
Status write_avito_report_xlsx(const std::filesystem::path& path, const std::vector<AvitoRecord>& records,
                               SystemTime written_at);

// One line "{listing}\t{comment}\n" per record not sent, in list order (UTF-8, no BOM, LF line
// ends). The file is created even when there is nothing to list.
Status write_avito_reject_list(const std::filesystem::path& path, const std::vector<AvitoRecord>& records);

}  // namespace ostrel::core
