// selectors.json is read and decoded anew on every call, several times per recipient.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "automation/selectors.h"

namespace {

// Writes the text to a named file in the temporary folder, replacing any earlier file of that
// name.
std::filesystem::path write_temp(const std::string& name, std::string_view text) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Times decoding alone, without any file access.
void BM_DecodeDefaultDocument(benchmark::State& state) {
  for (auto _ : state) {
    auto r = ostrel::gui::automation::decode_selectors(ostrel::gui::automation::default_selectors_document());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DecodeDefaultDocument);

void BM_LoadMissingFile(benchmark::State& state) {
  // Nothing creates this file, so each call takes the missing-file branch of load_selectors_from.
  const auto path = std::filesystem::temp_directory_path() / "ostrel-bench-no-such-selectors.json";
  for (auto _ : state) {
    auto r = ostrel::gui::automation::load_selectors_from(path);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadMissingFile);

void BM_LoadFile(benchmark::State& state) {
  // The file holds the default document, so the time differs from the decode benchmark only by the
  // read. The file is removed after the loop.
  const auto path = write_temp("ostrel-bench-selectors.json", ostrel::gui::automation::default_selectors_document());
  for (auto _ : state) {
    auto r = ostrel::gui::automation::load_selectors_from(path);
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFile);

}  // namespace
