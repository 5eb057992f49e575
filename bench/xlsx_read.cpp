// xlsx_read FILE: reads the first worksheet of a workbook and prints its row count and first
// row, so the whole process can be timed against other readers on the same file.
// xlsx_read --write-sample FILE ROWS: writes an e-mail-list workbook of that many rows.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fs_path.h"
#include "core/xlsx_reader.h"
#include "xlsx_sample.h"

using namespace ostrel;

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write-sample") {
    const auto status = bench::write_email_list_sample(core::path_from_utf8(argv[2]),
                                                       static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    if (!status.ok()) {
      std::fprintf(stderr, "%s\n", status.error().full().c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: xlsx_read FILE | xlsx_read --write-sample FILE ROWS\n");
    return 2;
  }
  auto book = core::XlsxWorkbook::open(core::path_from_utf8(argv[1]));
  if (!book.ok()) {
    std::fprintf(stderr, "%s\n", book.error().full().c_str());
    return 1;
  }
  if (!book->first_worksheet()) {
    std::fprintf(stderr, "no worksheet\n");
    return 1;
  }
  auto sheet = book->read_sheet(*book->first_worksheet());
  if (!sheet.ok()) {
    std::fprintf(stderr, "%s\n", sheet.error().full().c_str());
    return 1;
  }
  size_t rows = 0;
  std::string first;
  sheet->for_each_row([&](uint32_t, const core::RowCells& cells) {
    if (rows++ == 0) {
      for (size_t i = 0; i < cells.size(); ++i) first += (i ? "\t" : "") + core::cell_to_string(cells[i]);
    }
  });
  std::printf("rows: %zu\nfirst: %s\n", rows, first.c_str());
  return 0;
}
