/*
 * Classifies the records of an Avito run and writes the files produced at the end of it.
 * record_outcome decides each record's outcome from its sent flag and comment, and count_outcomes
 * totals those outcomes. The two writers pass per-row callbacks to write_text_table and
 * write_item_lines, which call them by record index.
 */
#include "core/avito_report.h"

#include "core/buffered_file_writer.h"
#include "core/time_format.h"
#include "core/xlsx_writer.h"

namespace ostrel::core {

// The order matters: a sent record is Delivered whatever its comment says. The skip comment must
// match exactly, while kNotRetriedMark may appear anywhere in the comment.
RecordOutcome record_outcome(const AvitoRecord& record) {
  if (record.sent) return RecordOutcome::Delivered;
  if (record.comment == kAlreadyWrittenComment) return RecordOutcome::Repeat;
  if (record.comment.find(kNotRetriedMark) != std::string::npos) return RecordOutcome::MayHaveGone;
  return RecordOutcome::Failed;
}

RunCounts count_outcomes(const std::vector<AvitoRecord>& records) {
  RunCounts counts;
  counts.total = records.size();
  for (const AvitoRecord& r : records) counts.add(record_outcome(r));
  return counts;
}

Status write_avito_report_xlsx(const std::filesystem::path& path, const std::vector<AvitoRecord>& records,
                               SystemTime written_at) {
  // The time is formatted once, so every row with an empty time gets the same stamp.
  const std::string written = format_local_time(written_at, "%H:%M:%S");
  const std::vector<std::string_view> header{"Продавец", "Объявление", "Отправлено", "Время", "Комментарий"};
  return write_text_table(path, header, records.size(), [&](size_t i) {
    const AvitoRecord& r = records[i];
    // These views point into `records` and `written`, both of which stay alive for the whole
    // write_text_table call.
    return std::vector<std::string_view>{r.seller, r.listing, r.sent ? "да" : "нет", r.time.empty() ? written : r.time,
                                         r.comment};
  });
}

Status write_avito_reject_list(const std::filesystem::path& path, const std::vector<AvitoRecord>& records) {
  return write_item_lines(path, records.size(), [&](size_t i) {
    const AvitoRecord& r = records[i];
    // Sent records return an empty list of pieces; unsent ones return the listing, a tab and the
    // comment.
    return r.sent ? std::vector<std::string_view>{} : std::vector<std::string_view>{r.listing, "\t", r.comment};
  });
}

}  // namespace ostrel::core
