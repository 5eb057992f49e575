/*
 * Times loading recipient and exclusion lists: a million-line phone file, 50,000 refusers read
 * three ways, and 100,000 e-mail rows as CSV and as a workbook. The shared Inputs object generates
 * each file the first time a benchmark asks for it and caches the path. Generation therefore
 * happens in a benchmark's setup, before its timed loop. The folder carries the process id and is
 * removed when the static object is destroyed at exit.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "core/email_list.h"
#include "core/import.h"
#include "core/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;

// The generated inputs, in a folder removed when the program ends.
class Inputs {
 public:
  Inputs() : dir_(fs::temp_directory_path() / fmt::format("ostrel-lists-bench-{}", ::getpid())) {
    fs::create_directories(dir_);
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  const fs::path& phones_txt() {
    // An empty path means the file is not yet written. Once it is set, later calls return the same
    // file.
    if (phones_.empty()) phones_ = write("phones.txt", make_phones());
    return phones_;
  }
  // 50,000 refusers one a line, and the same as a sheet saved by Excel with a header.
  const fs::path& refusers_txt() {
    if (refusers_txt_.empty()) refusers_txt_ = write("refusers.txt", make_refusers(false));
    return refusers_txt_;
  }
  const fs::path& refusers_table() {
    if (refusers_table_.empty()) refusers_table_ = write("refusers.csv", make_refusers(true));
    return refusers_table_;
  }
  const fs::path& emails_csv() {
    if (csv_.empty()) csv_ = write("emails.csv", make_csv());
    return csv_;
  }
  const fs::path& emails_xlsx() {
    // make_xlsx returns an empty path on failure. A later call then tries again, and
    // BM_LoadEmailsXlsx_100k skips.
    if (xlsx_.empty()) xlsx_ = make_xlsx(dir_ / "emails.xlsx");
    return xlsx_;
  }

 private:
  fs::path write(const char* name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // An unformatted write of the exact bytes, so CRLF and the leading bytes of the CSV reach the
    // file unchanged.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  static std::string make_refusers(bool table) {
    std::string out = table ? "Клиент;Телефон;Доп. номер;ИНН;Дата\r\n" : "";
    for (int64_t i = 0; i < 50'000; ++i) {
      const int64_t n = 1'000'000 + i * 37;
      if (table)
        out += fmt::format("ООО \"Ромашка {}\";+7 (9{:02}) {:03}-{:02}-{:02};;77{:08};12.05.2024\r\n", i, n % 100,
                           n / 1000 % 1000, n % 97, n % 89, i);
      else
        out += fmt::format("8 9{:02} {:03}-{:02}-{:02}\r\n", n % 100, n / 1000 % 1000, n % 97, n % 89);
    }
    return out;
  }

  // 1,000,000 lines in the forms people write numbers in, with CRLF and some repeats and junk.
  static std::string make_phones() {
    std::string out;
    // About 24 bytes a line for a million lines, reserved once so the string is not reallocated as
    // it grows.
    out.reserve(24'000'000);
    for (int64_t i = 0; i < 1'000'000; ++i) {
      // n takes at most 900,000 values across a million lines, so some numbers recur.
      const int64_t n = (i * 7919) % 900'000;
      // Picks one of five forms by i % 5: bracketed +7, dashed 8-, ten bare digits, 79 padded with
      // spaces, and bare digits or a header word.
      switch (i % 5) {
        case 0:
          out += fmt::format("+7 (9{:02}) {:03}-{:02}-{:02}\r\n", n % 100, n / 1000 % 1000, n % 97, n % 89);
          break;
        case 1:
          out += fmt::format("8-9{:02}-{:03}-{:02}-{:02}\r\n", n % 100, n / 1000 % 1000, n % 97, n % 89);
          break;
        case 2:
          // n * 1000 + i % 1000 is at most 899,999,999, so it always fits the nine-digit field.
          out += fmt::format("9{:09}\r\n", n * 1000 + i % 1000);
          break;
        case 3:
          out += fmt::format("  79{:09}  \r\n", n);
          break;
        default:
          out += (i % 10 == 4) ? "Телефон\r\n" : fmt::format("9{:09}\r\n", n);
          break;
      }
    }
    return out;
  }

  // 100,000 rows of five columns under a header, Excel-style (BOM, CRLF, some quoted fields).
  static std::string make_csv() {
    std::string out = "\xEF\xBB\xBFИмя,Email,Город,Компания,Сумма\r\n";
    for (int i = 0; i < 100'000; ++i) {
      // The company field is quoted, doubles its inner quotes and contains a comma, so a reader
      // must honour the quoting to find five fields.
      out += fmt::format("Пользователь {},user{}@example.ru,Москва,\"ООО \"\"Ромашка {}\"\", филиал\",{}.5\r\n", i, i,
                         i % 50, i);
    }
    return out;
  }

  // 100,000 rows of five columns under a bold header; the amount is stored as a number.
  static fs::path make_xlsx(const fs::path& path) {
    auto book = ostrel::core::XlsxTableWriter::create(path);
    // An empty path tells emails_xlsx and the benchmark that the workbook failed.
    if (!book.ok()) return {};
    auto& w = *book;
    bool ok = w.write_header({"Имя", "Email", "Город", "Компания", "Сумма"}).ok();
    // The loop stops at the first failed cell, and && skips the rest of a row once one write in it
    // fails.
    for (uint32_t i = 0; i < 100'000 && ok; ++i) {
      // Row 0 holds the header, so the data starts at row 1.
      const uint32_t row = i + 1;
      ok = w.write_text(row, 0, fmt::format("Пользователь {}", i)).ok() &&
           w.write_text(row, 1, fmt::format("user{}@example.ru", i)).ok() && w.write_text(row, 2, "Москва").ok() &&
           w.write_text(row, 3, fmt::format("ООО \"Ромашка {}\", филиал", i % 50)).ok() &&
           w.write_number(row, 4, i + 0.5).ok();
    }
    if (!ok || !w.save().ok()) return {};
    return path;
  }

  fs::path dir_;
  fs::path phones_;
  fs::path refusers_txt_;
  fs::path refusers_table_;
  fs::path csv_;
  fs::path xlsx_;
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

void BM_LoadPhoneListTxt_1M(benchmark::State& state) {
  const auto& path = inputs().phones_txt();
  for (auto _ : state) {
    auto r = ostrel::core::load_phone_list_txt(path, false);
    if (!r.ok()) state.SkipWithError(r.error().full().c_str());
    benchmark::DoNotOptimize(r);
  }
  // Throughput is based on the file's size on disk.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadPhoneListTxt_1M)->Unit(benchmark::kMillisecond);

// The same 50,000 refusers read by the phone-list reader, by the exclusion reader as lines, and
// as a table with a header.
void load_refusers(benchmark::State& state, const fs::path& path, bool as_list) {
  for (auto _ : state) {
    // as_list picks the phone-list reader. Otherwise the exclusion reader is used, and it is given
    // both the lines file and the table.
    if (as_list) {
      auto r = ostrel::core::load_phone_list_txt(path, false);
      if (!r.ok()) state.SkipWithError(r.error().full().c_str());
      benchmark::DoNotOptimize(r);
    } else {
      auto r = ostrel::core::load_exclusions_file(path, false);
      if (!r.ok()) state.SkipWithError(r.error().full().c_str());
      benchmark::DoNotOptimize(r);
    }
  }
}
void BM_LoadRefusersAsList_50k(benchmark::State& state) { load_refusers(state, inputs().refusers_txt(), true); }
void BM_LoadExclusionsLines_50k(benchmark::State& state) { load_refusers(state, inputs().refusers_txt(), false); }
void BM_LoadExclusionsTable_50k(benchmark::State& state) { load_refusers(state, inputs().refusers_table(), false); }
BENCHMARK(BM_LoadRefusersAsList_50k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExclusionsLines_50k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExclusionsTable_50k)->Unit(benchmark::kMillisecond);

void BM_LoadEmailsCsv_100k(benchmark::State& state) {
  const auto& path = inputs().emails_csv();
  for (auto _ : state) {
    auto r = ostrel::core::load_emails_table(path);
    // Any count other than 100,000 is an error, so the header row must not be taken as a
    // recipient.
    if (!r.ok() || r->recipients.size() != 100'000) state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadEmailsCsv_100k)->Unit(benchmark::kMillisecond);

void BM_LoadEmailsXlsx_100k(benchmark::State& state) {
  const auto& path = inputs().emails_xlsx();
  // An empty path means make_xlsx failed, so the benchmark skips without looping.
  if (path.empty()) {
    state.SkipWithError("the workbook could not be written");
    return;
  }
  for (auto _ : state) {
    auto r = ostrel::core::load_emails_table(path);
    if (!r.ok() || r->recipients.size() != 100'000) state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadEmailsXlsx_100k)->Unit(benchmark::kMillisecond);

}  // namespace
