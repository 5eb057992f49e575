/*
 * Writes the end-of-run files from a run's records through per-index row callbacks: the report
 * workbook, one row per record, and the reject list, one line per unsent record.
 */
#include "core/report.h"

#include "core/buffered_file_writer.h"
#include "core/record_outcome.h"
#include "core/time_format.h"
#include "core/xlsx_writer.h"

namespace ostrel::core {

Status write_report_xlsx(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records,
                         SystemTime written_at) {
  // Formatted once and shared by every row whose own time is empty.
  const std::string written = format_local_time(written_at, "%H:%M:%S");
  return write_text_table(path, {"Номер", "Отправлено", "Время", "Комментарий"}, records.size(), [&](size_t i) {
    const DeliveryRecord& r = records[i];
    return std::vector<std::string_view>{r.phone, r.sent ? "да" : "нет", r.time.empty() ? written : r.time, r.comment};
  });
}

Status write_reject_list(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records) {
  return write_item_lines(path, records.size(), [&](size_t i) {
    const DeliveryRecord& r = records[i];
    // A repeat is a person the run took under another entry: no refusal.
    if (r.sent || record_outcome(r) == RecordOutcome::Repeat) return std::vector<std::string_view>{};
    // Only sent records and repeats return no items. Excluded, may-have-gone and not-reached
    // records are still listed.
    return std::vector<std::string_view>{r.phone};
  });
}

}  // namespace ostrel::core
