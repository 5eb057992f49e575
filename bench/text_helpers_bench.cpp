/*
 * Times two UTF-8 helpers: trimming a short line with mixed padding, and validating about 1 MiB of
 * Cyrillic, Latin and emoji text.
 */
#include <benchmark/benchmark.h>

#include "core/unicode_text.h"
#include "core/utf8.h"

static void BM_TrimCyrillicLine(benchmark::State& state) {
  // The padding at both ends mixes ASCII spaces, a tab and a multi-byte sequence.
  const std::string line = "  \xC2\xA0 Иванов Иван Иванович, +7 (900) 123-45-67 \t ";
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::core::trim_unicode(line));
}
BENCHMARK(BM_TrimCyrillicLine);

static void BM_ValidateUtf8_1MiB(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += "Привет, мир! Hello 🎉 ";
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::core::is_valid_utf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ValidateUtf8_1MiB);
