// Reading large workbooks and writing large reports.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/email_list.h"
#include "core/report.h"
#include "core/template.h"
#include "core/xlsx_reader.h"
#include "core/xlsx_writer.h"
#include "xlsx_sample.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

// Row count shared by both sample writers, the row-count check and the items-processed figures.
constexpr uint32_t kRows = 100000;

// A folder for the sample files, made once and removed at exit.
const fs::path& sample_dir() {
  // A function-local static, so the folder is made on first use and removed when statics are
  // destroyed at exit. The pid keeps concurrent runs apart, and the error_code overload keeps
  // remove_all from throwing during exit.
  static const struct Dir {
    fs::path path = fs::temp_directory_path() / ("ostrel-xlsx-bench-" + std::to_string(getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

const fs::path& email_list() {
  // The sample is written once, on first use and outside any timed loop; a failed write aborts
  // because every benchmark using it would time nothing.
  static const fs::path p = [] {
    const fs::path path = sample_dir() / "emails.xlsx";
    if (!bench::write_email_list_sample(path, kRows).ok()) std::abort();
    return path;
  }();
  return p;
}

const fs::path& template_book() {
  static const fs::path p = [] {
    const fs::path path = sample_dir() / "template.xlsx";
    if (!bench::write_template_sample(path, kRows).ok()) std::abort();
    return path;
  }();
  return p;
}

void BM_ReadEmailListWorkbook_100k(benchmark::State& state) {
  const fs::path& path = email_list();
  // Each iteration opens and parses the whole workbook. Summing the string sizes keeps every cell
  // conversion from being optimized away.
  for (auto _ : state) {
    auto book = core::XlsxWorkbook::open(path);
    auto sheet = book->read_sheet(*book->first_worksheet());
    size_t cells = 0;
    sheet->for_each_row([&](uint32_t, const core::RowCells& row) {
      for (const auto& c : row) cells += core::cell_to_string(c).size();
    });
    benchmark::DoNotOptimize(cells);
  }
  // The kRows + 1 counts the header row along with the data rows.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kRows + 1));
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_ReadEmailListWorkbook_100k)->Unit(benchmark::kMillisecond);

void BM_LoadTemplateRows_100k(benchmark::State& state) {
  const fs::path& path = template_book();
  for (auto _ : state) {
    auto rows = core::load_template_rows(path, false);
    // The sample holds kRows data rows under its header, so any other count means the rows were
    // misread.
    if (!rows.ok() || rows->size() != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_LoadTemplateRows_100k)->Unit(benchmark::kMillisecond);

// A workbook whose rows each hold one cell in the sheet's last column, below a value in A1:
// reading it costs the cells present, not a row's width each.
const fs::path& far_column_book() {
  static const fs::path p = [] {
    const fs::path path = sample_dir() / "far_column.xlsx";
    auto book = core::XlsxTableWriter::create(path);
    if (!book.ok() || !book->write_text(0, 0, "E-mail").ok()) std::abort();
    // Column 16383 is the zero-based index of the last column a worksheet allows, so each of the
    // 200000 rows is as wide as possible while holding one cell.
    for (uint32_t r = 1; r <= 200000; ++r) {
      if (!book->write_text(r, 16383, "x").ok()) std::abort();
    }
    if (!book->save().ok()) std::abort();
    return path;
  }();
  return p;
}

void BM_LoadFarColumnWorkbook_200k(benchmark::State& state) {
  const fs::path& path = far_column_book();
  for (auto _ : state) {
    // Arg 0 times the template loader and Arg 1 the e-mail list loader, over the same workbook.
    const bool ok =
        state.range(0) == 0 ? core::load_template_rows(path, false).ok() : core::load_emails_table(path).ok();
    if (!ok) state.SkipWithError("the workbook did not load");
  }
  state.SetLabel(state.range(0) == 0 ? "template" : "e-mail list");
  state.counters["file_KiB"] = static_cast<double>(fs::file_size(path)) / 1024;
}
BENCHMARK(BM_LoadFarColumnWorkbook_200k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteReport_100k(benchmark::State& state) {
  std::vector<core::DeliveryRecord> records;
  records.reserve(kRows);
  for (uint32_t i = 0; i < kRows; ++i) {
    // Every seventh record (i % 7 == 0) is unsent with a failure comment, and every third has an
    // empty time; i = 21 is both. The phone numbers 9000000000 + i are all distinct.
    records.push_back({std::to_string(9000000000ULL + i), i % 7 == 0 ? "Не удалось открыть чат" : "",
                       i % 3 == 0 ? "" : "12:34:56", i % 7 != 0});
  }
  const fs::path path = sample_dir() / "report.xlsx";
  // The records are built once before the loop, so only the writing is timed; each iteration
  // writes to the same path.
  for (auto _ : state) {
    if (!core::write_report_xlsx(path, records, std::chrono::system_clock::now()).ok())
      state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_WriteReport_100k)->Unit(benchmark::kMillisecond);

}  // namespace
