// Peak memory of loading recipient lists, as a ratio to the file's size: the peak resident
// size (VmHWM, reset before each load through /proc/self/clear_refs) above the size before
// the load. Every kind of list: phones and e-mail addresses, .txt, .csv and .xlsx. The goal:
// a list peaks at most kGoal times its file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "core/email_list.h"
#include "core/import.h"
#include "core/xlsx_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

// The number of lines in each text file. The workbooks hold a fifth as many rows.
constexpr int kLines = 1'000'000;
// Used only to choose the label after the loop. A ratio above it does not fail the benchmark.
constexpr double kGoal = 6;

// A field of /proc/self/status in KiB.
size_t status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // Matches the field at the start of a line and parses what follows. stoul skips the spaces and
    // stops at the unit, so "VmRSS:   12345 kB" gives 12345. A missing field gives 0.
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::string(field).size()));
  }
  return 0;
}

// Gives freed memory back first, so the peak counts only what the load takes.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

class Inputs {
 public:
  // The process id in the folder name keeps two runs at the same time from sharing files.
  Inputs() : dir_(fs::temp_directory_path() / fmt::format("ostrel-list-memory-bench-{}", ::getpid())) {
    fs::create_directories(dir_);
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path text(const char* name, const std::function<std::string(int)>& line) {
    const fs::path p = dir_ / name;
    // A file already written earlier in this run is reused, not generated again.
    if (!fs::exists(p)) {
      std::ofstream out(p, std::ios::binary);
      // Each generated line carries its own terminator, so the line function decides between CRLF
      // and LF.
      for (int i = 0; i < kLines; ++i) out << line(i);
    }
    return p;
  }

  fs::path workbook(const char* name, bool emails) {
    const fs::path p = dir_ / name;
    if (!fs::exists(p)) {
      auto book = core::XlsxTableWriter::create(p);
      // A workbook that cannot be created or written ends the whole run instead of measuring a
      // partial file.
      if (!book.ok()) std::abort();
      // Rows 0 to 199,999 hold one value each in column 0: addresses as text, or phones as numbers
      // counting up from 79,000,000,000.
      for (uint32_t i = 0; i < kLines / 5; ++i) {
        const bool ok = emails ? book->write_text(i, 0, fmt::format("user{}@example.ru", i)).ok()
                               : book->write_number(i, 0, 79000000000.0 + i).ok();
        if (!ok) std::abort();
      }
      if (!book->save().ok()) std::abort();
    }
    return p;
  }

 private:
  fs::path dir_;
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

std::string phone_line(int i) {
  // For example, i = 12345 gives +7 (945) 123-26-27.
  return fmt::format("+7 (9{:02}) {:03}-{:02}-{:02}\r\n", i % 100, i / 100 % 1000, i % 97, i / 97 % 100);
}
std::string email_line(int i) { return fmt::format("user{}@example.ru\n", i); }

template <class Load>
void measure(benchmark::State& state, const fs::path& path, Load load) {
  double ratio = 0;
  // Only the last iteration's ratio is kept for the counters and the label.
  for (auto _ : state) {
    reset_peak();
    // Resident size is read after the reset and before the load, so the ratio counts only the
    // growth the load causes.
    const size_t before = status_kib("VmRSS:");
    {
      // The inner scope frees the loaded list before the peak is read. VmHWM still holds the high
      // mark the load reached.
      auto loaded = load(path);
      if (!loaded.ok()) state.SkipWithError(loaded.error().full().c_str());
      benchmark::DoNotOptimize(loaded);
    }
    const size_t peak = status_kib("VmHWM:");
    // A peak at or below the baseline counts as 0. The KiB figure is turned into bytes before
    // dividing, so a 40 MiB file whose load raises the peak by 160 MiB gives 4.
    ratio = static_cast<double>(peak > before ? peak - before : 0) * 1024 / static_cast<double>(fs::file_size(path));
  }
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
  state.counters["peak_per_file_size"] = ratio;
  state.counters["goal"] = kGoal;
  state.SetLabel(ratio <= kGoal ? fmt::format("peak {:.1f}x the file: within the {}x goal", ratio, kGoal)
                                : fmt::format("peak {:.1f}x the file: OVER the {}x goal", ratio, kGoal));
}

void BM_PhonesTxt(benchmark::State& state) {
  measure(state, inputs().text("phones.txt", phone_line),
          [](const fs::path& p) { return core::load_phone_list_txt(p, false); });
}
void BM_EmailsTxt(benchmark::State& state) {
  measure(state, inputs().text("emails.txt", email_line), [](const fs::path& p) { return core::load_emails_auto(p); });
}
void BM_EmailsCsv(benchmark::State& state) {
  measure(state, inputs().text("emails.csv", [](int i) { return fmt::format("Имя {},user{}@example.ru\n", i, i); }),
          [](const fs::path& p) { return core::load_emails_auto(p); });
}
void BM_PhonesXlsx(benchmark::State& state) {
  measure(state, inputs().workbook("phones.xlsx", false),
          [](const fs::path& p) { return core::load_phones_from_xlsx(p, false); });
}
void BM_EmailsXlsx(benchmark::State& state) {
  measure(state, inputs().workbook("emails.xlsx", true), [](const fs::path& p) { return core::load_emails_auto(p); });
}
// Two iterations each, because every iteration loads a large file and resets the peak.
BENCHMARK(BM_PhonesTxt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmailsTxt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmailsCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PhonesXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmailsXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
