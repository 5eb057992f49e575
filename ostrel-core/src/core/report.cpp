#include "core/report.h"

#include "core/buffered_file_writer.h"
#include "core/time_format.h"
#include "core/xlsx_writer.h"

namespace ostrel::core {

Status write_report_xlsx(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records,
                         SystemTime written_at) {
  const std::string written = format_local_time(written_at, "%H:%M:%S");
  OSTREL_TRY(XlsxTableWriter book, XlsxTableWriter::create(path));
  OSTREL_TRY_STATUS(book.write_header({"Номер", "Отправлено", "Время", "Комментарий"}));
  uint32_t row = 1;
  for (const auto& r : records) {
    OSTREL_TRY_STATUS(book.write_text(row, 0, r.phone));
    OSTREL_TRY_STATUS(book.write_text(row, 1, r.sent ? "да" : "нет"));
    OSTREL_TRY_STATUS(book.write_text(row, 2, r.time.empty() ? written : r.time));
    OSTREL_TRY_STATUS(book.write_text(row, 3, r.comment));
    ++row;
  }
  return book.save();
}

Status write_reject_list(const std::filesystem::path& path, const std::vector<DeliveryRecord>& records) {
  OSTREL_TRY(BufferedFileWriter out, BufferedFileWriter::create(path));
  for (const auto& r : records) {
    if (r.sent) continue;
    OSTREL_TRY_STATUS(out.write(r.phone));
    OSTREL_TRY_STATUS(out.write("\n"));
  }
  return out.finish();
}

}  // namespace ostrel::core
