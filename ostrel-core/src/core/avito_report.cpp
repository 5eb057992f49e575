#include "core/avito_report.h"

#include "core/buffered_file_writer.h"
#include "core/time_format.h"
#include "core/xlsx_writer.h"

namespace ostrel::core {

Status write_avito_report_xlsx(const std::filesystem::path& path, const std::vector<AvitoRecord>& records,
                               SystemTime written_at) {
  const std::string written = format_local_time(written_at, "%H:%M:%S");
  OSTREL_TRY(XlsxTableWriter book, XlsxTableWriter::create(path));
  OSTREL_TRY_STATUS(book.write_header({"Продавец", "Объявление", "Отправлено", "Время", "Комментарий"}));
  uint32_t row = 1;
  for (const auto& r : records) {
    OSTREL_TRY_STATUS(book.write_text(row, 0, r.seller));
    OSTREL_TRY_STATUS(book.write_text(row, 1, r.listing));
    OSTREL_TRY_STATUS(book.write_text(row, 2, r.sent ? "да" : "нет"));
    OSTREL_TRY_STATUS(book.write_text(row, 3, r.time.empty() ? written : r.time));
    OSTREL_TRY_STATUS(book.write_text(row, 4, r.comment));
    ++row;
  }
  return book.save();
}

Status write_avito_reject_list(const std::filesystem::path& path, const std::vector<AvitoRecord>& records) {
  OSTREL_TRY(BufferedFileWriter out, BufferedFileWriter::create(path));
  for (const auto& r : records) {
    if (r.sent) continue;
    OSTREL_TRY_STATUS(out.write(r.listing));
    OSTREL_TRY_STATUS(out.write("\t"));
    OSTREL_TRY_STATUS(out.write(r.comment));
    OSTREL_TRY_STATUS(out.write("\n"));
  }
  return out.finish();
}

}  // namespace ostrel::core
